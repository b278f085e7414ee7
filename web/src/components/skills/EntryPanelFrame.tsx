import type { ReactNode } from 'react';
import { Icon } from '../shared';

export interface EntryPanelFrameProps {
  className: string;
  title: string;
  entries: { enabled: boolean }[];
  loading: boolean;
  onRefresh: () => void;
  // what an empty list shows
  empty: ReactNode;
  children: ReactNode;
}

// The frame both the skills and the agents panel share: title, enabled/all count, refresh, and
// the loading and empty states in place of the list.
export function EntryPanelFrame({
  className,
  title,
  entries,
  loading,
  onRefresh,
  empty,
  children,
}: EntryPanelFrameProps) {
  return (
    <div className={className}>
      <div className="panel-header">
        <span className="panel-title">{title}</span>
        <div className="panel-actions">
          <span className="group-count">
            {entries.filter((e) => e.enabled).length}/{entries.length}
          </span>
          <button className="new-session-btn" title="刷新" onClick={onRefresh}>
            <Icon name="refresh" size={14} />
          </button>
        </div>
      </div>
      <div className="skills-list">
        {loading ? (
          <div className="empty-state">
            <span className="empty-text">加载中...</span>
          </div>
        ) : entries.length === 0 ? (
          <div className="empty-state">{empty}</div>
        ) : (
          children
        )}
      </div>
    </div>
  );
}
