import { isSameOrInside, namesBelow, parentPath } from '../../services/workspacePaths';
import type { ExplorerNode } from './explorerNodes';
import { findNode } from './shownTree';

// Past this many changed folders one whole listing costs less than a listing per folder.
export const MAX_PATCHED_FOLDERS = 64;

// The folders whose own level holds the changed paths (each path's parent), as far down as the
// whole listing reaches, shallowest first; null when there are too many to list one by one.
export function changedFolders(
  projectPath: string,
  changed: readonly string[],
  maxDepth: number,
): string[] | null {
  const folders = new Map<string, number>();
  for (const path of changed) {
    if (path === projectPath || !isSameOrInside(path, projectPath)) continue;
    const folder = parentPath(path);
    const names = namesBelow(folder, projectPath);
    if (names <= maxDepth) folders.set(folder, names);
  }
  if (folders.size > MAX_PATCHED_FOLDERS) return null;
  return [...folders].sort((a, b) => a[1] - b[1]).map(([folder]) => folder);
}

// A folder's fresh level with what is still there kept as it was (its subtree included); the
// folders that are new need their own subtree listed.
function mergeLevel(
  before: ExplorerNode[] | undefined,
  fresh: ExplorerNode[],
  added: ExplorerNode[],
): ExplorerNode[] {
  const kept = new Map((before ?? []).map((node) => [node.path, node]));
  return fresh.map((node) => {
    const old = kept.get(node.path);
    if (old && old.type === node.type) return old;
    if (node.type === 'folder') added.push(node);
    return node;
  });
}

// The tree with each of `folders` (as changedFolders gives them) holding its fresh one-level
// listing. Folders no longer in the tree, or inside a new folder (whose subtree is listed
// whole), are passed over.
export function patchLevels(
  root: ExplorerNode[],
  projectPath: string,
  folders: string[],
  listings: ExplorerNode[][],
): { root: ExplorerNode[]; added: ExplorerNode[] } {
  const added: ExplorerNode[] = [];
  let next = [...root];
  folders.forEach((folder, i) => {
    if (added.some((node) => isSameOrInside(folder, node.path))) return;
    if (folder === projectPath) {
      next = mergeLevel(next, listings[i], added);
      return;
    }
    const node = findNode(next, folder);
    if (node?.type === 'folder') node.children = mergeLevel(node.children, listings[i], added);
  });
  return { root: next, added };
}
