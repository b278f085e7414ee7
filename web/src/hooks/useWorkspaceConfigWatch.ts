import { useCallback, useEffect, useRef } from 'react';
import { settingsService } from '../services/settingsService';
import { useFileWatcher } from './useFileWatcher';

type ConfigValues = { maxSteps: number };

const CONTENT_CHECK_MS = 3_000;

// Follows the active project's `.wrenhaven` folder. The folder watch reports only paths that
// appear or disappear, so the config file's values are also re-read on a timer: an edit in
// place is a reload too.
export function useWorkspaceConfigWatch(
  projectPath: string | null,
  onReload: (values: ConfigValues) => void,
) {
  const current = useRef(projectPath);
  current.current = projectPath;
  const onReloadRef = useRef(onReload);
  onReloadRef.current = onReload;
  const seen = useRef<string | null>(null);

  const reload = useCallback(async (onlyWhenChanged: boolean) => {
    const project = current.current;
    if (!project) return;
    const values = await settingsService.loadConfigFile(project);
    if (current.current !== project) return;
    const key = JSON.stringify(values);
    const changed = key !== seen.current;
    seen.current = key;
    if (values && (changed || !onlyWhenChanged)) onReloadRef.current(values);
  }, []);

  useFileWatcher({
    workspacePath: projectPath ? projectPath + '/.wrenhaven' : null,
    enabled: !!projectPath,
    onChange: () => void reload(false),
  });

  useEffect(() => {
    if (!projectPath) return;
    let alive = true;
    // the first reading is the baseline: opening a project announces nothing
    seen.current = null;
    void settingsService.loadConfigFile(projectPath).then((values) => {
      if (alive && current.current === projectPath) seen.current = JSON.stringify(values);
    });
    const timer = setInterval(() => {
      if (seen.current !== null) void reload(true);
    }, CONTENT_CHECK_MS);
    return () => {
      alive = false;
      clearInterval(timer);
    };
  }, [projectPath, reload]);
}
