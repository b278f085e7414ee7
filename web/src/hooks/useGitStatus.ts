import { useCallback, useEffect, useRef, useState } from 'react';
import { gitService } from '../services/gitService';
import type { DiffLine, GitStatus } from '../types/git';

export const EMPTY_GIT_STATUS: GitStatus = Object.freeze({
  branch: '',
  ahead: 0,
  behind: 0,
  files: [],
}) as GitStatus;

export const GIT_POLL_INTERVAL_MS = 5000;

// The active file's path as git names it inside the project: the first occurrence of the
// project folder (with "/" separators and one trailing "/") is cut out; a path outside the
// project goes to git unchanged.
export function pathInProject(projectPath: string, filePath: string): string {
  const prefix = projectPath.replace(/\\/g, '/').replace(/\/$/, '') + '/';
  const at = filePath.indexOf(prefix);
  return at < 0 ? filePath : filePath.slice(0, at) + filePath.slice(at + prefix.length);
}

// Whether two reads say the same: a poll that finds nothing new keeps the status it has, so
// nothing that shows it renders again.
export function sameGitStatus(a: GitStatus, b: GitStatus): boolean {
  if (a.branch !== b.branch || a.ahead !== b.ahead || a.behind !== b.behind) return false;
  if (a.files.length !== b.files.length) return false;
  return a.files.every((f, i) => {
    const g = b.files[i];
    return f.path === g.path && f.status === g.status && f.staged === g.staged;
  });
}

function sameDiffLines(a: DiffLine[], b: DiffLine[]): boolean {
  return a.length === b.length && a.every((d, i) => d.line === b[i].line && d.type === b[i].type);
}

// Status of the active project, polled while the git panel is open, and the changed lines of
// the editor's active file, read again when the file's text on disk changes (`diskVersion`),
// also while the panel is closed. One status read at a time: a refresh asked for while a read runs
// becomes one more read after it, and the poll waits for each answer before timing the next.
export function useGitStatus(
  cwd: string | null | undefined,
  activeFilePath: string | null | undefined,
  enabled: boolean,
  diskVersion: unknown = 0,
) {
  const [gitStatus, setGitStatus] = useState<GitStatus>(EMPTY_GIT_STATUS);
  const [diffLines, setDiffLines] = useState<DiffLine[]>([]);
  const shown = useRef(gitStatus);
  shown.current = gitStatus;
  // Reads the active file's changed lines again; set by the effect that reads them.
  const readDiff = useRef(() => {});
  const project = useRef(cwd || null);
  project.current = cwd || null;
  const mounted = useRef(true);
  const flight = useRef<{ running: Promise<void> | null; again: Promise<void> | null }>({
    running: null,
    again: null,
  });

  const refreshGitStatus = useCallback((): Promise<void> => {
    const f = flight.current;
    if (f.running) {
      f.again ??= f.running.then(() => {
        f.again = null;
        return refreshGitStatus();
      });
      return f.again;
    }
    const target = project.current;
    const read = async () => {
      const status = target ? await gitService.status(target) : EMPTY_GIT_STATUS;
      // an answer for a project that is no longer active is dropped
      if (!mounted.current || project.current !== target) return;
      // the same status again: the file's lines may still have changed against HEAD
      if (sameGitStatus(shown.current, status)) readDiff.current();
      else setGitStatus((shown.current = status));
    };
    f.running = read()
      .catch((error) => console.error('[useGitStatus] 读取状态失败:', error))
      .finally(() => {
        f.running = null;
      });
    return f.running;
  }, []);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  useEffect(() => {
    if (!enabled) return;
    let stopped = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const poll = async () => {
      await refreshGitStatus();
      if (!stopped && cwd) timer = setTimeout(poll, GIT_POLL_INTERVAL_MS);
    };
    void poll();
    return () => {
      stopped = true;
      clearTimeout(timer);
    };
  }, [cwd, enabled, refreshGitStatus]);

  useEffect(() => {
    if (!cwd || !activeFilePath) {
      setDiffLines((lines) => (lines.length === 0 ? lines : []));
      return;
    }
    let current = true;
    const read = () =>
      void gitService.diffFile(cwd, pathInProject(cwd, activeFilePath)).then((lines) => {
        if (current) setDiffLines((was) => (sameDiffLines(was, lines) ? was : lines));
      });
    readDiff.current = read;
    read();
    return () => {
      current = false;
      readDiff.current = () => {};
    };
  }, [cwd, activeFilePath, gitStatus, diskVersion]);

  return { gitStatus, diffLines, refreshGitStatus, setGitStatus };
}
