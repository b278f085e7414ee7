import type { ConnectionStatus } from '../../types/backend';
import { Icon } from '../shared';
import { startWindowDrag } from './windowDrag';

export interface StatusBarProps {
  backendStatus?: ConnectionStatus;
  // why the back end could not be started, shown with the failed connection
  backendProblem?: string | null;
  model?: string;
  branch?: string;
  ahead?: number;
  behind?: number;
  cursorLine?: number;
  cursorColumn?: number;
  encoding?: string;
  language?: string;
  hasUnsavedChanges?: boolean;
}

const CONNECTION: Record<ConnectionStatus, { label: string; tooltip: string }> = {
  connected: { label: '已连接', tooltip: '后端已连接' },
  connecting: { label: '连接中...', tooltip: '正在连接后端...' },
  disconnected: { label: '连接失败', tooltip: '后端连接失败' },
};

export function branchTooltip(branch: string, ahead: number, behind: number): string {
  let text = '分支: ' + branch;
  if (ahead !== 0) text += ' (ahead ' + ahead + ')';
  if (behind !== 0) text += ' (behind ' + behind + ')';
  return text;
}

export function StatusBar({
  backendStatus = 'disconnected',
  backendProblem,
  model,
  branch,
  ahead = 0,
  behind = 0,
  cursorLine,
  cursorColumn,
  encoding = 'UTF-8',
  language,
  hasUnsavedChanges = false,
}: StatusBarProps) {
  const connection = CONNECTION[backendStatus] ?? CONNECTION.disconnected;
  const tooltip =
    backendStatus === 'disconnected' && backendProblem
      ? connection.tooltip + ': ' + backendProblem
      : connection.tooltip;
  return (
    <div className="status-bar" onMouseDown={startWindowDrag}>
      <div className="status-bar-left" data-no-drag>
        <span className="status-item status-connection" title={tooltip} data-status={backendStatus}>
          <span className={`status-dot ${backendStatus}`} />
          <span className="status-text">{connection.label}</span>
        </span>
        {model && (
          <span className="status-item status-model" title="当前模型">
            <Icon name="bot" size={12} />
            <span>{model}</span>
          </span>
        )}
        {branch && (
          <span className="status-item status-branch" title={branchTooltip(branch, ahead, behind)}>
            <Icon name="git" size={12} />
            <span>{branch}</span>
            {ahead > 0 && <span className="status-badge ahead">↑{ahead}</span>}
            {behind > 0 && <span className="status-badge behind">↓{behind}</span>}
          </span>
        )}
        {hasUnsavedChanges && (
          <span className="status-item status-unsaved" title="有未保存的更改">
            <span className="unsaved-dot" />
            未保存
          </span>
        )}
      </div>
      <div className="status-bar-right" data-no-drag>
        {cursorLine !== undefined && cursorColumn !== undefined && (
          <span className="status-item status-position" title="光标位置">
            行 {cursorLine}, 列 {cursorColumn}
          </span>
        )}
        <span className="status-item" title="文件编码">
          {encoding}
        </span>
        {language && (
          <span className="status-item status-language" title="语言类型">
            {language}
          </span>
        )}
      </div>
    </div>
  );
}
