import { useRef, type RefObject } from 'react';
import { Icon } from '../shared';
import type { FileStatus } from '../../types/git';
import { GIT_ROW_HEIGHT, useVisibleRows } from './useVisibleRows';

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
  // The scrolling list that holds the group: only the rows in its view are rendered.
  scrollRoot?: RefObject<HTMLElement>;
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
  scrollRoot,
}: GitFileGroupProps) {
  const rows = useRef<HTMLDivElement>(null);
  const { first, last } = useVisibleRows(scrollRoot, rows, files.length);
  return (
    <div className="file-group">
      <div className="group-header">
        <span>{title}</span>
        <span className="group-count">{count}</span>
      </div>
      {/* the rows out of view keep their room, so the scroll bar stays true */}
      <div
        ref={rows}
        style={{
          paddingTop: first * GIT_ROW_HEIGHT,
          paddingBottom: (files.length - last) * GIT_ROW_HEIGHT,
        }}
      >
        {files.slice(first, last).map((file) => (
          <FileRow
            key={`${file.staged}:${file.path}`}
            file={file}
            onAction={onAction}
            onDiscard={onDiscard}
            onFileClick={onFileClick}
            actionIcon={actionIcon}
            actionTitle={actionTitle}
            getStatusLabel={getStatusLabel}
          />
        ))}
      </div>
    </div>
  );
}

type FileRowProps = Pick<
  GitFileGroupProps,
  'onAction' | 'onDiscard' | 'onFileClick' | 'actionIcon' | 'actionTitle' | 'getStatusLabel'
> & { file: FileStatus };

function FileRow({
  file,
  onAction,
  onDiscard,
  onFileClick,
  actionIcon,
  actionTitle,
  getStatusLabel,
}: FileRowProps) {
  return (
    <div className="git-file-item">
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
      <button className="file-action-btn" title={actionTitle} onClick={() => onAction(file.path)}>
        <Icon name={actionIcon} size={14} />
      </button>
    </div>
  );
}
