import type { TreeNode } from '../../types/fileTree';

export type ExplorerNodeType = 'folder' | 'file';

export interface ExplorerNode {
  name: string;
  type: ExplorerNodeType;
  path: string;
  children?: ExplorerNode[];
}

export function toExplorerNode(node: TreeNode): ExplorerNode {
  const explorerNode: ExplorerNode = {
    name: node.name,
    type: node.isDir ? 'folder' : 'file',
    path: node.path,
  };
  if (node.children) explorerNode.children = node.children.map(toExplorerNode);
  return explorerNode;
}

export interface ClipboardEntry {
  path: string;
  operation: 'copy' | 'cut';
  name: string;
  type: ExplorerNodeType;
}
