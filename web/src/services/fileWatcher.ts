import { invoke, listen } from '../platform/bridge';
import type { FileWatchCallback, FileWatchEvent, TreeNode, TreePoll } from '../types/fileTree';
import { applyShown, changeFromView, emptyView, type ShownListing } from './shownView';

export type { ShownListing } from './shownView';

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

// What changed between two listings: added paths in `after`'s order, removed in `before`'s.
function snapshotChange(before: Set<string>, after: Set<string>) {
  return {
    added: [...after].filter((p) => !before.has(p)),
    removed: [...before].filter((p) => !after.has(p)),
  };
}

function changeEvent(added: string[], removed: string[]): FileWatchEvent | null {
  if (added.length === 0 && removed.length === 0) return null;
  const type = added.length && removed.length ? 'rename' : added.length ? 'create' : 'remove';
  return { type, paths: [...added, ...removed] };
}

// The polling watches that compare the disk with what the page shows of their folder.
const shownTreeWatches = new Set<{ root: string; take: (listings: ShownListing[]) => void }>();

// What the page now shows of `root`'s tree, from listings of its own. A watch of `root` takes
// it as its snapshot, so that a change such a listing saw and that was undone before the next
// poll (a rename undone outside, a save's temporary file) is still reported, and the shown
// tree comes back to the disk.
export function noteShownTree(root: string, listings: ShownListing[]): void {
  for (const watch of shownTreeWatches) {
    if (watch.root === root) watch.take(listings);
  }
}

// Polls `read` at once and then every `interval` ms. The first listing to arrive is the
// baseline and reports nothing, so starting a watch does not announce every existing file.
// The timer lives in `timers` while the watch runs; a listing that arrives after the watch
// was stopped (by its own stop function or by emptying `timers`) is dropped. With `shown`, the
// watch also follows noteShownTree for its folder.
export function startPolling(
  read: (since: string | null) => Promise<TreePoll>,
  callback: FileWatchCallback,
  interval: number,
  timers: IntervalTimer[],
  shown?: { root: string; depth: number },
): StopWatch {
  let snapshot: Set<string> | null = null;
  let fingerprint: string | null = null;
  // How what the page shows differs from the snapshot, after its own listings: the next poll
  // reports the disk against what is shown.
  let view = emptyView();
  let shownBeforeBaseline: ShownListing[] = [];
  const takeShown = (listings: ShownListing[]) => {
    if (shown && snapshot && listings.length > 0) {
      applyShown(view, snapshot, shown.root, shown.depth, listings);
    }
  };
  // Taken in a task of their own, not in the one that put a large tree on screen; a poll's
  // answer takes them first.
  let queued: ShownListing[] = [];
  let flushTimer: ReturnType<typeof setTimeout> | null = null;
  const flushShown = () => {
    if (flushTimer !== null) clearTimeout(flushTimer);
    flushTimer = null;
    const listings = queued;
    queued = [];
    if (snapshot === null) shownBeforeBaseline.push(...listings);
    else takeShown(listings);
  };
  const watch = {
    root: shown?.root ?? '',
    take: (listings: ShownListing[]) => {
      if (!timers.includes(timer)) {
        shownTreeWatches.delete(watch);
        return;
      }
      queued.push(...listings);
      flushTimer ??= setTimeout(flushShown, 0);
    },
  };
  // The snapshot now holds the disk's listing, changed by `added` and `removed`.
  const report = (added: string[], removed: string[]) => {
    const change = changeFromView(view, snapshot!, added, removed);
    view = emptyView();
    const event = changeEvent(change.added, change.removed);
    if (event) callback(event);
  };
  const poll = async () => {
    try {
      const since = fingerprint;
      const answer = await read(since);
      if (!timers.includes(timer)) return;
      flushShown();
      // Only what changed since the snapshot's digest: applied to the snapshot in place.
      if (answer.added && answer.removed) {
        if (snapshot === null || since !== fingerprint) return;
        for (const path of answer.removed) snapshot.delete(path);
        for (const path of answer.added) snapshot.add(path);
        fingerprint = answer.fingerprint;
        report(answer.added, answer.removed);
        return;
      }
      // Unchanged since a digest that is no longer the snapshot's (an overlapping poll moved
      // on): the next poll compares against the current one.
      if (answer.paths === null) {
        if (snapshot !== null && since === fingerprint) report([], []);
        return;
      }
      const next = new Set(answer.paths);
      const before = snapshot;
      snapshot = next;
      fingerprint = answer.fingerprint;
      if (before === null) {
        takeShown(shownBeforeBaseline);
        shownBeforeBaseline = [];
        return;
      }
      const change = snapshotChange(before, next);
      report(change.added, change.removed);
    } catch {
      // a failed poll keeps the last snapshot; the next one compares against it
    }
  };
  const timer = setInterval(() => void poll(), interval);
  timers.push(timer);
  if (shown) shownTreeWatches.add(watch);
  void poll();
  return () => {
    clearInterval(timer);
    if (flushTimer !== null) clearTimeout(flushTimer);
    shownTreeWatches.delete(watch);
    const index = timers.indexOf(timer);
    if (index >= 0) timers.splice(index, 1);
  };
}
