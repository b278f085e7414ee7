import type { FileNode, TreeNode } from '../types/fileTree';

// A folder the shell did not list (children null) keeps no `children` field; an empty
// listing stays an empty list, so the explorer can tell "not loaded" from "empty".
export function toTreeNode(node: FileNode): TreeNode {
  const tree: TreeNode = { name: node.name, path: node.path, isDir: node.is_dir };
  if (node.children != null) tree.children = node.children.map(toTreeNode);
  return tree;
}

// The last name of a path; names are split at "/" only ("\" is an ordinary character).
export function lastPathName(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1);
}
