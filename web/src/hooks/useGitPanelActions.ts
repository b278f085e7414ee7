import { useCallback, useMemo } from 'react';
import { gitService } from '../services/gitService';

// The git panel's actions: each works on the active project, then reads the status again; a
// failure still reaches the panel. Without an active project they do nothing.
export function useGitPanelActions(
  activeProjectPath: string | null,
  refreshGitStatus: () => Promise<unknown>,
) {
  const onActiveProject = useCallback(
    <A extends unknown[]>(action: (cwd: string, ...args: A) => Promise<void>) =>
      async (...args: A) => {
        if (!activeProjectPath) return;
        try {
          await action(activeProjectPath, ...args);
        } finally {
          void refreshGitStatus();
        }
      },
    [activeProjectPath, refreshGitStatus],
  );
  return useMemo(
    () => ({
      onCommit: onActiveProject((cwd, message: string) => gitService.commit(cwd, message)),
      onStage: onActiveProject((cwd, path: string) => gitService.add(cwd, [path])),
      onUnstage: onActiveProject((cwd, path: string) => gitService.reset(cwd, [path])),
      onPush: onActiveProject((cwd) => gitService.push(cwd)),
      onPull: onActiveProject((cwd) => gitService.pull(cwd)),
      onDiscard: onActiveProject((cwd, path: string) => gitService.discard(cwd, [path])),
    }),
    [onActiveProject],
  );
}
