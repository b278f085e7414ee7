import logo from '../../assets/logo.png';
import { appWindow } from '../../platform/window';
import { DropdownMenu, Icon } from '../shared';
import { EDIT_MENU, FILE_MENU, HELP_MENU, VIEW_MENU } from './titleMenus';
import { startWindowDrag } from './windowDrag';

export interface TitleBarProps {
  workspaceName?: string | null;
  onNewFile?: () => void;
  onOpenFile?: () => void;
  onOpenFolder?: () => void;
  onSave?: () => void;
  onSaveAll?: () => void;
  editorVisible?: boolean;
  chatVisible?: boolean;
  onToggleEditor?: () => void;
  onToggleChat?: () => void;
  onToggleTerminal?: () => void;
  onSwapPanels?: () => void;
  onToggleGitPanel?: () => void;
}

function windowAction(action: () => Promise<unknown>) {
  action().catch((error: unknown) => console.error('[TitleBar] 窗口操作失败:', error));
}

export function TitleBar(props: TitleBarProps) {
  const { workspaceName, editorVisible = false, chatVisible = false } = props;

  // Entries without an action only close their menu.
  const actions: Record<string, (() => void) | undefined> = {
    'new-file': props.onNewFile,
    'open-file': props.onOpenFile,
    'open-folder': props.onOpenFolder,
    save: props.onSave,
    'save-all': props.onSaveAll,
    'toggle-editor': props.onToggleEditor,
    'toggle-chat': props.onToggleChat,
    'swap-panels': props.onSwapPanels,
  };
  const onMenuItem = (id: string) => actions[id]?.();
  const menu = (label: string, items: typeof FILE_MENU) => (
    <DropdownMenu
      trigger={<span className="menu-trigger">{label}</span>}
      items={items}
      onItemClick={onMenuItem}
    />
  );

  const buttons = [
    {
      id: 'editor',
      icon: 'code',
      label: '编辑器',
      tip: '显示/隐藏编辑器',
      on: props.onToggleEditor,
      active: editorVisible,
    },
    {
      id: 'chat',
      icon: 'chat',
      label: '对话',
      tip: '显示/隐藏对话',
      on: props.onToggleChat,
      active: chatVisible,
    },
    {
      id: 'terminal',
      icon: 'terminal',
      label: '终端',
      tip: '新开终端',
      on: props.onToggleTerminal,
      active: false,
    },
    {
      id: 'git',
      icon: 'git',
      label: '源代码',
      tip: '源代码管理',
      on: props.onToggleGitPanel,
      active: false,
    },
    {
      id: 'swap',
      icon: 'swap',
      label: '',
      tip: '交换面板位置',
      on: props.onSwapPanels,
      active: false,
    },
  ];

  return (
    <div className="title-bar" onMouseDown={startWindowDrag}>
      <div className="title-bar-left" data-no-drag>
        <img className="title-bar-logo" src={logo} alt="WrenHaven" width={20} height={20} />
        {menu('文件', FILE_MENU)}
        {menu('编辑', EDIT_MENU)}
        {menu('视图', VIEW_MENU)}
        {menu('帮助', HELP_MENU)}
      </div>
      <div className="title-bar-center">
        <span className="app-title">WrenHaven</span>
        {workspaceName && (
          <>
            <span className="title-separator"> - </span>
            <span className="workspace-name">{workspaceName}</span>
          </>
        )}
      </div>
      <div className="title-bar-right" data-no-drag>
        {buttons.map((b) => (
          <button
            key={b.id}
            type="button"
            className={`titlebar-btn${b.active ? ' active' : ''}`}
            title={b.tip}
            data-button={b.id}
            onClick={() => b.on?.()}
          >
            <Icon name={b.icon} size={14} />
            {b.label && <span className="titlebar-btn-label">{b.label}</span>}
          </button>
        ))}
        <div className="window-controls">
          <button
            type="button"
            className="window-btn"
            title="最小化"
            onClick={() => windowAction(appWindow.minimize)}
          >
            ─
          </button>
          <button
            type="button"
            className="window-btn"
            title="最大化"
            onClick={() => windowAction(appWindow.toggleMaximize)}
          >
            □
          </button>
          <button
            type="button"
            className="window-btn close"
            title="关闭"
            onClick={() => windowAction(appWindow.close)}
          >
            ✕
          </button>
        </div>
      </div>
    </div>
  );
}
