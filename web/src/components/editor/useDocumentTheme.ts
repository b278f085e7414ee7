import { useEffect, useState } from 'react';
import type { EditorTheme } from '../../editor/diffDecorations';

const readTheme = (): EditorTheme =>
  document.documentElement.getAttribute('data-theme') === 'light' ? 'light' : 'dark';

// Follows the page theme (`data-theme` on the document element), which the shell may change.
export function useDocumentTheme(): EditorTheme {
  const [theme, setTheme] = useState(readTheme);
  useEffect(() => {
    const observer = new MutationObserver(() => setTheme(readTheme()));
    observer.observe(document.documentElement, {
      attributes: true,
      attributeFilter: ['data-theme'],
    });
    setTheme(readTheme());
    return () => observer.disconnect();
  }, []);
  return theme;
}
