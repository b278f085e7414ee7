import type { FileNode, TreeNode } from '../types/fileTree';

// Sets `children` on `target` as `source` converted, done on first read and kept. A listing
// of 100,000 entries so becomes page objects only where it is read (the explorer reads the
// folders it shows).
export function setLazyChildren<S, T extends { children?: T[] }>(
  target: T,
  source: S[],
  convert: (node: S) => T,
): T {
  let converted: T[] | undefined;
  Object.defineProperty(target, 'children', {
    configurable: true,
    enumerable: true,
    get: () => (converted ??= source.map(convert)),
    set: (value: T[]) => {
      converted = value;
    },
  });
  return target;
}

// A folder the shell did not list (children null) keeps no `children` field; an empty
// listing stays an empty list, so the explorer can tell "not loaded" from "empty".
export function toTreeNode(node: FileNode): TreeNode {
  const tree: TreeNode = { name: node.name, path: node.path, isDir: node.is_dir };
  if (node.children != null) setLazyChildren(tree, node.children, toTreeNode);
  return tree;
}
