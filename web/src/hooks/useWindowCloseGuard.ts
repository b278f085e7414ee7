import { useEffect, useRef } from 'react';
import { isNativeHost } from '../platform/bridge';
import { appWindow, onCloseRequested } from '../platform/window';

// The window closes only once the unsaved edits are settled (saved, or let go by the user). While
// the question is shown, further close requests change nothing; 取消, or a save that fails, keeps
// the window open.
export function useWindowCloseGuard(settleUnsavedEdits: () => Promise<boolean>) {
  const settle = useRef(settleUnsavedEdits);
  settle.current = settleUnsavedEdits;

  useEffect(() => {
    if (!isNativeHost()) return;
    let asking = false;
    const stop = onCloseRequested(() => {
      if (asking) return;
      asking = true;
      settle
        .current()
        .then((close) => (close ? appWindow.destroy() : undefined))
        .catch((error: unknown) => console.error('[App] 关闭窗口失败:', error))
        .finally(() => {
          asking = false;
        });
    });
    return () => {
      stop.then((unlisten) => unlisten()).catch(() => undefined);
    };
  }, []);
}
