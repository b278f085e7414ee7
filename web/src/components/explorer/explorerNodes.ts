import { setLazyChildren } from '../../services/treeNode';
import type { TreeNode } from '../../types/fileTree';

export type ExplorerNodeType = 'folder' | 'file';

export interface ExplorerNode {
  name: string;
  type: ExplorerNodeType;
  path: string;
  children?: ExplorerNode[];
}

// Children are converted when first read: only the folders that are shown cost anything.
export function toExplorerNode(node: TreeNode): ExplorerNode {
  const explorerNode: ExplorerNode = {
    name: node.name,
    type: node.isDir ? 'folder' : 'file',
    path: node.path,
  };
  if (node.children) setLazyChildren(explorerNode, node.children, toExplorerNode);
  return explorerNode;
}

export interface ClipboardEntry {
  path: string;
  operation: 'copy' | 'cut';
  name: string;
  type: ExplorerNodeType;
}
