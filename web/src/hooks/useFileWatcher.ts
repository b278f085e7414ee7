import { useEffect, useRef } from 'react';
import { fileService } from '../services/fileService';

export interface FileWatcherOptions {
  workspacePath: string | null | undefined;
  onChange: (paths: string[]) => void;
  enabled?: boolean;
}

// Watches one folder while `enabled`; a new `onChange` does not restart the watch.
export function useFileWatcher({ workspacePath, onChange, enabled = true }: FileWatcherOptions) {
  const onChangeRef = useRef(onChange);
  onChangeRef.current = onChange;

  useEffect(() => {
    if (!workspacePath || !enabled) return;
    let current = true;
    let stop: (() => void) | null = null;
    fileService
      .watchPath(
        workspacePath,
        (event) => {
          const paths = event.paths ?? [];
          if (paths.length > 0) onChangeRef.current(paths);
        },
        { recursive: true },
      )
      .then(
        (started) => {
          // a start that lands after the path changed or the component left is stopped at once
          if (!current) return started();
          stop = started;
          console.log('[useFileWatcher] 开始监听:', workspacePath);
        },
        (error) => console.error('[useFileWatcher] 监听失败:', error),
      );
    return () => {
      current = false;
      stop?.();
    };
  }, [workspacePath, enabled]);

  // Leaving stops every watch of the page, those of other watchers included.
  useEffect(() => () => fileService.unwatchAll(), []);
}
