import { useCallback, useLayoutEffect, useState } from 'react';
import { applyTheme, readInitialTheme, storeTheme, type Theme } from '../layout/theme';

// The page theme: on the document element before the children paint, and kept for the next
// start.
export function useTheme() {
  const [theme, setTheme] = useState<Theme>(readInitialTheme);
  useLayoutEffect(() => applyTheme(theme), [theme]);
  const showTheme = useCallback((next: Theme) => {
    applyTheme(next);
    storeTheme(next);
    setTheme(next);
  }, []);
  return { theme, showTheme };
}
