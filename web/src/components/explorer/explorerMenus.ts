import type { MenuItem } from '../../types/menu';
import type { ExplorerNode } from './explorerNodes';

const divider = (id: string): MenuItem => ({ id, label: '', divider: true });

export function projectMenuItems(): MenuItem[] {
  return [
    { id: 'new-file', label: '新建文件' },
    { id: 'new-folder', label: '新建文件夹' },
    divider('divider-1'),
    { id: 'open-in-explorer', label: '在资源管理器中打开' },
    { id: 'close', label: '关闭项目' },
  ];
}

// The menu of a row, or of the empty part of a tree when there is no node.
export function nodeMenuItems(node: ExplorerNode | null, canPaste: boolean): MenuItem[] {
  const paste: MenuItem = { id: 'paste', label: '粘贴', shortcut: 'Ctrl+V', disabled: !canPaste };
  if (!node) {
    return [
      { id: 'new-file', label: '新建文件' },
      { id: 'new-folder', label: '新建文件夹' },
      divider('divider-1'),
      paste,
    ];
  }
  const fileEntries: MenuItem[] = [
    { id: 'rename', label: '重命名', shortcut: 'F2' },
    { id: 'delete', label: '删除', shortcut: 'Del' },
    divider('divider-2'),
    { id: 'copy', label: '复制', shortcut: 'Ctrl+C' },
    { id: 'cut', label: '剪切', shortcut: 'Ctrl+X' },
    divider('divider-3'),
    paste,
  ];
  if (node.type === 'file') return fileEntries;
  return [
    { id: 'new-file-in', label: '新建文件' },
    { id: 'new-folder-in', label: '新建文件夹' },
    divider('divider-1'),
    ...fileEntries,
  ];
}
