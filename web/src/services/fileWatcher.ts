import { invoke, listen } from '../platform/bridge';
import type { FileWatchCallback, FileWatchEvent, TreeNode } from '../types/fileTree';
import { isSameOrInside, parentPath } from './workspacePaths';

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

// A folder's entries as the page shows them; an entry without `children` was not listed.
// (The shell's own nodes fit, so a whole listing is read without converting it.)
export interface ShownEntry {
  path: string;
  children?: ShownEntry[] | null;
}

export interface ShownListing {
  folder: string;
  entries: ShownEntry[];
}

// How many names `path` holds below `root` ("/p/a/b" below "/p": 2), or -1 when outside it.
function namesBelow(path: string, root: string): number {
  if (!isSameOrInside(path, root)) return -1;
  const base = root.length > 1 && root.endsWith('/') ? root.slice(0, -1) : root;
  if (path === base) return 0;
  return path.slice(base === '/' ? 1 : base.length + 1).split('/').length;
}

// Lays what the page shows over `snapshot`, the paths of a watch of `root` down to `depth`
// levels below its own: in each listed folder, entries no longer shown leave with everything
// below them and new ones join; below an entry that was not listed the snapshot stays. True
// when anything changed.
export function applyShown(
  snapshot: Set<string>,
  root: string,
  depth: number,
  listings: ShownListing[],
): boolean {
  // Each shown path, and whether its own entries were listed too; and the listed folders.
  const shown = new Map<string, boolean>();
  const listed = new Set<string>();
  const visit = (nodes: ShownEntry[], names: number) => {
    for (const node of nodes) {
      const deeper = names <= depth && node.children != null;
      if (!shown.get(node.path)) shown.set(node.path, deeper);
      if (deeper) visit(node.children!, names + 1);
    }
  };
  for (const { folder, entries } of listings) {
    const level = namesBelow(folder, root);
    if (level < 0 || level > depth) continue;
    listed.add(folder);
    visit(entries, level + 1);
  }
  if (listed.size === 0) return false;
  const top = root.length > 1 && root.endsWith('/') ? root.length - 1 : root.length;
  let changed = false;
  // A path stays when it is shown, or when the nearest shown folder above it was not listed;
  // it leaves when that folder was listed without it.
  for (const path of snapshot) {
    if (shown.has(path)) continue;
    for (let holder = parentPath(path); ; holder = parentPath(holder)) {
      const below = shown.get(holder);
      if (listed.has(holder) || below !== undefined) {
        if (listed.has(holder) || below) {
          snapshot.delete(path);
          changed = true;
        }
        break;
      }
      if (holder.length <= top) break;
    }
  }
  for (const path of shown.keys()) {
    if (!snapshot.has(path)) {
      snapshot.add(path);
      changed = true;
    }
  }
  return changed;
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
  // What the page shows, while its own listings made it differ from the snapshot: the next
  // poll compares the disk with this instead.
  let view: Set<string> | null = null;
  let shownBeforeBaseline: ShownListing[] = [];
  const takeShown = (listings: ShownListing[]) => {
    if (!shown || !snapshot || listings.length === 0) return;
    const next = new Set(view ?? snapshot);
    if (applyShown(next, shown.root, shown.depth, listings)) view = next;
  };
  const watch = {
    root: shown?.root ?? '',
    take: (listings: ShownListing[]) => {
      if (!timers.includes(timer)) {
        shownTreeWatches.delete(watch);
        return;
      }
      if (snapshot === null) shownBeforeBaseline.push(...listings);
      else takeShown(listings);
    },
  };
  // The change from what the page was last told of (the shown view, else the snapshot) to the
  // snapshot, which now holds the disk's listing.
  const report = (added: string[], removed: string[]) => {
    const event = view ? compareSnapshots(view, snapshot!) : changeEvent(added, removed);
    view = null;
    if (event) callback(event);
  };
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
        report(answer.added, answer.removed);
        return;
      }
      // Unchanged since a digest that is no longer the snapshot's (an overlapping poll moved
      // on): the next poll compares against the current one.
      if (answer.paths === null) {
        if (snapshot !== null && since === fingerprint && view) report([], []);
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
      view ??= before;
      report([], []);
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
    shownTreeWatches.delete(watch);
    const index = timers.indexOf(timer);
    if (index >= 0) timers.splice(index, 1);
  };
}
