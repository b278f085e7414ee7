import { useCallback, useState } from 'react';

// Which panel the sidebar shows, and whether it is collapsed. The activity bar's settings
// button opens the settings instead.
export function useSidebar(openSettings: () => void) {
  const [activeActivity, setActiveActivity] = useState('sessions');
  const [sidebarCollapsed, setSidebarCollapsed] = useState(false);

  const handleActivityChange = useCallback(
    (id: string) => {
      if (id === 'settings') return openSettings();
      if (id === activeActivity) return setSidebarCollapsed((c) => !c);
      setSidebarCollapsed(false);
      setActiveActivity(id);
    },
    [activeActivity, openSettings],
  );
  const collapseSidebar = useCallback(() => setSidebarCollapsed(true), []);

  return {
    activeActivity,
    setActiveActivity,
    sidebarCollapsed,
    collapseSidebar,
    handleActivityChange,
  };
}
