import type { MenuItem } from '../../types/menu';

const divider = (id: string): MenuItem => ({ id, label: '', divider: true });

export const FILE_MENU: MenuItem[] = [
  { id: 'new-file', label: '新建文件', shortcut: 'Ctrl+N' },
  { id: 'new-folder', label: '新建文件夹' },
  divider('file-divider-1'),
  { id: 'open-file', label: '打开文件...', shortcut: 'Ctrl+O' },
  { id: 'open-folder', label: '打开文件夹...', shortcut: 'Ctrl+K Ctrl+O' },
  divider('file-divider-2'),
  { id: 'save', label: '保存', shortcut: 'Ctrl+S' },
  { id: 'save-as', label: '另存为...', shortcut: 'Ctrl+Shift+S' },
  { id: 'save-all', label: '全部保存' },
];

export const EDIT_MENU: MenuItem[] = [
  { id: 'undo', label: '撤销', shortcut: 'Ctrl+Z' },
  { id: 'redo', label: '重做', shortcut: 'Ctrl+Y' },
  divider('edit-divider-1'),
  { id: 'cut', label: '剪切', shortcut: 'Ctrl+X' },
  { id: 'copy', label: '复制', shortcut: 'Ctrl+C' },
  { id: 'paste', label: '粘贴', shortcut: 'Ctrl+V' },
  divider('edit-divider-2'),
  { id: 'find', label: '查找', shortcut: 'Ctrl+F' },
  { id: 'replace', label: '替换', shortcut: 'Ctrl+H' },
];

export const VIEW_MENU: MenuItem[] = [
  { id: 'toggle-sidebar', label: '切换侧边栏', shortcut: 'Ctrl+B' },
  { id: 'toggle-terminal', label: '切换终端', shortcut: 'Ctrl+`' },
  divider('view-divider-1'),
  { id: 'toggle-editor', label: '切换编辑器', shortcut: 'Ctrl+E' },
  { id: 'toggle-chat', label: '切换对话', shortcut: 'Ctrl+Shift+C' },
  { id: 'swap-panels', label: '交换面板位置' },
];

export const HELP_MENU: MenuItem[] = [
  { id: 'about', label: '关于' },
  { id: 'docs', label: '文档' },
  divider('help-divider-1'),
  { id: 'check-update', label: '检查更新' },
];
