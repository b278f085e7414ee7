import { useEffect } from 'react';

// The web view's own context menu never shows (panels open their own), and a failure that no
// caller catches ends in the console.
export function usePageGuards() {
  useEffect(() => {
    const noMenu = (e: Event) => e.preventDefault();
    const onError = (e: ErrorEvent) => console.error('[App] Uncaught error:', e.error ?? e.message);
    const onRejection = (e: PromiseRejectionEvent) =>
      console.error('[App] Unhandled rejection:', e.reason);
    document.addEventListener('contextmenu', noMenu);
    window.addEventListener('error', onError);
    window.addEventListener('unhandledrejection', onRejection);
    return () => {
      document.removeEventListener('contextmenu', noMenu);
      window.removeEventListener('error', onError);
      window.removeEventListener('unhandledrejection', onRejection);
    };
  }, []);
}
