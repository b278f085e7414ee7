import { Icon } from '../shared';
import type { FileStatus } from '../../types/git';

export interface GitFileGroupProps {
  title: string;
  count: number;
  files: FileStatus[];
  onAction: (path: string) => void;
  onDiscard: (path: string) => void;
  onFileClick: (path: string) => void;
  actionIcon: string;
  actionTitle: string;
  getStatusLabel: (status: string) => string;
}

export function GitFileGroup({
  title,
  count,
  files,
  onAction,
  onDiscard,
  onFileClick,
  actionIcon,
  actionTitle,
  getStatusLabel,
}: GitFileGroupProps) {
  return (
    <div className="file-group">
      <div className="group-header">
        <span>{title}</span>
        <span className="group-count">{count}</span>
      </div>
      {files.map((file) => (
        <div className="git-file-item" key={`${file.staged}:${file.path}`}>
          <span className={`status-badge ${file.status}`}>{getStatusLabel(file.status)}</span>
          <span className="file-path" title={file.path} onClick={() => onFileClick(file.path)}>
            {file.path}
          </span>
          <button
            className="file-action-btn discard-btn"
            title="丢弃更改"
            onClick={() => onDiscard(file.path)}
          >
            <Icon name="delete" size={14} />
          </button>
          <button
            className="file-action-btn"
            title={actionTitle}
            onClick={() => onAction(file.path)}
          >
            <Icon name={actionIcon} size={14} />
          </button>
        </div>
      ))}
    </div>
  );
}
