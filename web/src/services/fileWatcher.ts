import { invoke, listen } from '../platform/bridge';
import type { FileWatchCallback, FileWatchEvent, TreeNode } from '../types/fileTree';

export type StopWatch = () => void;
export type IntervalTimer = ReturnType<typeof setInterval>;

const PLUGIN_DEBOUNCE_MS = 2_000;

function quietly(action: () => unknown): void {
  try {
    const result = action();
    if (result instanceof Promise) result.catch(() => undefined);
  } catch {
    // a watch that is already gone needs no stopping
  }
}

// A debounced watch of the shell's file-system plug-in. Our shell refuses it, and the caller
// falls back to polling; a shell that offers it delivers its events here unchanged.
export async function startPluginWatch(
  path: string,
  callback: FileWatchCallback,
  recursive: boolean,
): Promise<StopWatch> {
  const rid = await invoke<number>('plugin:fs|watch', {
    paths: [path],
    options: { recursive, delayMs: PLUGIN_DEBOUNCE_MS },
  });
  const unwatch = () => invoke('plugin:fs|unwatch', { rid });
  try {
    const unlisten = await listen<FileWatchEvent>(`fs-watch:${rid}`, (e) => callback(e.payload));
    return () => {
      quietly(unlisten);
      quietly(unwatch);
    };
  } catch (error) {
    quietly(unwatch);
    throw error;
  }
}

// Every path of a tree, depth first, each folder before its children.
export function collectPaths(nodes: TreeNode[], into = new Set<string>()): Set<string> {
  for (const node of nodes) {
    into.add(node.path);
    if (node.children) collectPaths(node.children, into);
  }
  return into;
}

// What changed between two listings: added paths first, then removed ones.
export function compareSnapshots(before: Set<string>, after: Set<string>): FileWatchEvent | null {
  const added = [...after].filter((p) => !before.has(p));
  const removed = [...before].filter((p) => !after.has(p));
  return changeEvent(added, removed);
}

// One poll of a watched folder: a digest of its listing's paths, and the paths themselves
// unless the digest is the one the poll was given (nothing changed, nothing to compare).
export interface TreePoll {
  fingerprint: string;
  paths: string[] | null;
  // What changed since the digest the poll was given, when the shell still knew that listing.
  added?: string[];
  removed?: string[];
}

function changeEvent(added: string[], removed: string[]): FileWatchEvent | null {
  if (added.length === 0 && removed.length === 0) return null;
  const type = added.length && removed.length ? 'rename' : added.length ? 'create' : 'remove';
  return { type, paths: [...added, ...removed] };
}

// Polls `read` at once and then every `interval` ms. The first listing to arrive is the
// baseline and reports nothing, so starting a watch does not announce every existing file.
// The timer lives in `timers` while the watch runs; a listing that arrives after the watch
// was stopped (by its own stop function or by emptying `timers`) is dropped.
export function startPolling(
  read: (since: string | null) => Promise<TreePoll>,
  callback: FileWatchCallback,
  interval: number,
  timers: IntervalTimer[],
): StopWatch {
  let snapshot: Set<string> | null = null;
  let fingerprint: string | null = null;
  const poll = async () => {
    try {
      const since = fingerprint;
      const answer = await read(since);
      if (!timers.includes(timer)) return;
      // Only what changed since the snapshot's digest: applied to the snapshot in place.
      if (answer.added && answer.removed) {
        if (snapshot === null || since !== fingerprint) return;
        for (const path of answer.removed) snapshot.delete(path);
        for (const path of answer.added) snapshot.add(path);
        fingerprint = answer.fingerprint;
        const event = changeEvent(answer.added, answer.removed);
        if (event) callback(event);
        return;
      }
      // Unchanged since a digest that is no longer the snapshot's (an overlapping poll moved
      // on): the next poll compares against the current one.
      if (answer.paths === null) return;
      const next = new Set(answer.paths);
      if (snapshot !== null) {
        const event = compareSnapshots(snapshot, next);
        if (event) callback(event);
      }
      snapshot = next;
      fingerprint = answer.fingerprint;
    } catch {
      // a failed poll keeps the last snapshot; the next one compares against it
    }
  };
  const timer = setInterval(() => void poll(), interval);
  timers.push(timer);
  void poll();
  return () => {
    clearInterval(timer);
    const index = timers.indexOf(timer);
    if (index >= 0) timers.splice(index, 1);
  };
}
