import { useCallback, useEffect, useRef, useState } from 'react';
import type { useBackend } from '../../hooks/useBackend';
import { activeModelChanged, findActiveModel } from '../../layout/activeProvider';
import { readInitialTheme, type Theme } from '../../layout/theme';
import { DEFAULT_CLI_PORT } from '../../services/backendAddress';
import { isNativeHost } from '../../services/host';
import { selectModel } from '../../services/modelRegistration';
import { INITIAL_APP_SETTINGS, settingsService } from '../../services/settingsService';
import type { AppSettings } from '../../types/settings';
import { keepListingsOverLoad } from '../skills/entryLists';

function saveSettingsQuietly(settings: AppSettings) {
  settingsService.save(settings).catch((error: unknown) => {
    console.error('[settingsService] 保存设置失败:', error);
  });
}

export interface AppSettingsOptions {
  theme: Theme;
  showTheme: (theme: Theme) => void;
  // Started once the stored settings are on their way; it may merge imported providers.
  startBackend: ReturnType<typeof useBackend>['startBackend'];
}

// The application's settings: loaded once per page (then the back end starts), saved on every
// change of the user's, and applied (the theme, the chat's model).
export function useAppSettings({ theme, showTheme, startBackend }: AppSettingsOptions) {
  const [settings, setSettings] = useState<AppSettings>(INITIAL_APP_SETTINGS);

  const started = useRef(false);
  useEffect(() => {
    if (started.current) return;
    started.current = true;
    const loaded = settingsService.load().then((stored) => {
      setSettings((current) => ({
        ...stored,
        ...keepListingsOverLoad(current, INITIAL_APP_SETTINGS, stored),
        // the page's own choice, made before the first paint, is the one shown
        theme: readInitialTheme(),
      }));
      return stored;
    });
    loaded.catch((error: unknown) => console.error('[App] 加载设置失败:', error));
    if (isNativeHost()) void startBackend(DEFAULT_CLI_PORT, setSettings, loaded);
  }, [startBackend]);

  // The toggle and the settings' 主题 are one choice: each keeps the other in step.
  const toggleTheme = useCallback(() => {
    const next: Theme = theme === 'dark' ? 'light' : 'dark';
    showTheme(next);
    setSettings((current) => {
      if (current.theme === next) return current;
      const updated = { ...current, theme: next };
      saveSettingsQuietly(updated);
      return updated;
    });
  }, [theme, showTheme]);

  const handleSettingsChange = useCallback(
    (next: AppSettings) => {
      const before = findActiveModel(settings.providers, settings.activeProviderId);
      const after = findActiveModel(next.providers, next.activeProviderId);
      setSettings(next);
      saveSettingsQuietly(next);
      if (next.theme !== settings.theme && (next.theme === 'dark' || next.theme === 'light'))
        showTheme(next.theme);
      if (
        after &&
        activeModelChanged(before, after, next.activeProviderId !== settings.activeProviderId)
      ) {
        void selectModel({ ...after.provider, model: after.model });
      }
    },
    [settings, showTheme],
  );

  // The chat's model picker: the choice id becomes the active one and is saved.
  const handleActiveProviderChange = useCallback((choiceId: string) => {
    setSettings((current) => {
      const next = { ...current, activeProviderId: choiceId };
      saveSettingsQuietly(next);
      return next;
    });
  }, []);

  return { settings, setSettings, toggleTheme, handleSettingsChange, handleActiveProviderChange };
}
