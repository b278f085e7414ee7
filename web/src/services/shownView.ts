import { namesBelow, parentPath } from './workspacePaths';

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

// How a watch's snapshot differs from what the page shows: paths shown that the snapshot
// lacks, and paths of the snapshot no longer shown. Both empty while the two agree.
export interface ShownView {
  extra: Set<string>;
  missing: Set<string>;
}

export const emptyView = (): ShownView => ({ extra: new Set(), missing: new Set() });

const KEEP = 0; // what lies below stays
const CHECK = 1; // listed: an entry below stays only when shown
const GONE = 2; // no longer shown: everything below goes

// Lays what the page shows over the view of `snapshot`, the paths of a watch of `root` down to
// `depth` levels below its own: in each listed folder, entries no longer shown leave with
// everything below them and new ones join; below an entry that was not listed nothing
// changes. True when the view changed.
export function applyShown(
  view: ShownView,
  snapshot: ReadonlySet<string>,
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
  const verdicts = new Map<string, number>();
  const verdict = (folder: string): number => {
    let known = verdicts.get(folder);
    if (known === undefined) {
      const below = shown.get(folder);
      if (listed.has(folder) || below === true) known = CHECK;
      else if (below === false || folder.length <= top) known = KEEP;
      else known = verdict(parentPath(folder)) === KEEP ? KEEP : GONE;
      verdicts.set(folder, known);
    }
    return known;
  };
  let changed = false;
  // Siblings come one after another (the shell lists depth first): their folder's verdict is
  // reused without cutting the path.
  let lastFolder: string | null = null;
  let lastVerdict = KEEP;
  const drop = (path: string) => {
    if (shown.has(path)) return;
    const cut = path.lastIndexOf('/');
    if (lastFolder === null || cut !== lastFolder.length || !path.startsWith(lastFolder)) {
      lastFolder = path.slice(0, Math.max(cut, 1));
      lastVerdict = verdict(lastFolder);
    }
    if (lastVerdict === KEEP) return;
    if (!view.extra.delete(path)) view.missing.add(path);
    changed = true;
  };
  for (const path of snapshot) {
    if (!view.missing.has(path)) drop(path);
  }
  for (const path of [...view.extra]) drop(path);
  for (const path of shown.keys()) {
    const inView = view.extra.has(path) || (snapshot.has(path) && !view.missing.has(path));
    if (inView) continue;
    if (!view.missing.delete(path)) view.extra.add(path);
    changed = true;
  }
  return changed;
}

// What changed from what the page was last told of to the disk's new listing, given the
// snapshot's own change (`added`, `removed`) and the view over the old snapshot; added paths
// first, then removed ones.
export function changeFromView(
  view: ShownView,
  next: ReadonlySet<string>,
  added: string[],
  removed: string[],
): { added: string[]; removed: string[] } {
  if (view.extra.size === 0 && view.missing.size === 0) return { added, removed };
  return {
    added: [
      ...added.filter((path) => !view.extra.has(path)),
      ...[...view.missing].filter((path) => next.has(path)),
    ],
    removed: [
      ...removed.filter((path) => !view.missing.has(path)),
      ...[...view.extra].filter((path) => !next.has(path)),
    ],
  };
}
