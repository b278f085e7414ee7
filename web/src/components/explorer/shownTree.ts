import { isSameOrInside, namesBelow } from '../../services/workspacePaths';
import type { ExplorerNode } from './explorerNodes';

// The folders whose children are on screen: the project, then the expanded folders inside it
// whose children the full listing holds (down to `maxDepth`), shallowest first.
export function shownFolders(
  projectPath: string,
  expanded: Iterable<string>,
  maxDepth: number,
): string[] {
  const inside = [...expanded]
    .filter((path) => path !== projectPath && isSameOrInside(path, projectPath))
    .map((path) => ({ path, names: namesBelow(path, projectPath) }))
    .filter(({ names }) => names <= maxDepth)
    .sort((a, b) => a.names - b.names);
  return [projectPath, ...inside.map(({ path }) => path)];
}

// The node of `path` in a tree, looking only down the folders that lead to it.
export function findNode(nodes: ExplorerNode[], path: string): ExplorerNode | null {
  for (const node of nodes) {
    if (node.path === path) return node;
    if (node.type === 'folder' && node.children && isSameOrInside(path, node.path)) {
      return findNode(node.children, path);
    }
  }
  return null;
}

// The tree of what is shown, from one-level listings of `folders` (as shownFolders gives them;
// the first is the project): each listing becomes the children of its folder, when that
// folder is itself in the tree. Other folders keep no children, as in a listing not yet read.
export function assembleShownTree(folders: string[], listings: ExplorerNode[][]): ExplorerNode[] {
  const root = listings[0] ?? [];
  for (let i = 1; i < folders.length; i++) {
    const node = findNode(root, folders[i]);
    if (node && node.type === 'folder' && !node.children) node.children = listings[i];
  }
  return root;
}
