import { useMemo, useRef, useState, type ReactNode } from 'react';
import type { SessionEntry } from '../../hooks/useSessions';
import { UNLINKED_WORKSPACE } from '../../store/records';
import { ConfirmDialog, Icon } from '../shared';
import { groupSessions, type ProjectRef } from './sessionGroups';
import { syncSession } from './syncSession';

export interface SessionsPanelProps {
  projects: ProjectRef[];
  sessions: SessionEntry[];
  currentSessionId: string | null;
  currentProjectId?: string | null;
  backendPort?: number | null;
  onSelectSession?: (id: string) => void;
  onNewSession?: (folder?: string | null) => void;
  onDeleteSession?: (id: string) => void;
  onAddProject?: () => void;
  onRemoveProject?: (folder: string) => void;
  onSyncSession?: (id: string) => Promise<void> | void;
}

// A button on a row whose click does not also select or fold the row.
function RowAction({
  className,
  title,
  onClick,
  children,
}: {
  className: string;
  title: string;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      className={className}
      title={title}
      onClick={(e) => {
        e.stopPropagation();
        onClick();
      }}
    >
      {children}
    </button>
  );
}

interface SessionItemProps {
  session: SessionEntry;
  active: boolean;
  syncing: boolean;
  onSelect?: (id: string) => void;
  onSync: (session: SessionEntry) => void;
  onDelete?: (id: string) => void;
}

function SessionItem({ session, active, syncing, onSelect, onSync, onDelete }: SessionItemProps) {
  return (
    <div
      className={active ? 'session-item active' : 'session-item'}
      onClick={() => onSelect?.(session.id)}
    >
      <span className="session-icon">
        <Icon name={session.isPermanent ? 'bot' : 'chat'} size={16} />
      </span>
      <div className="session-info">
        <div className="session-title" title={session.title}>
          {session.title}
        </div>
        <div className="session-meta">
          {session.messageCount} 条消息
          <span className="separator">·</span>
          {session.timestamp}
        </div>
      </div>
      <RowAction
        className={syncing ? 'sync-btn syncing' : 'sync-btn'}
        title="同步消息"
        onClick={() => onSync(session)}
      >
        <Icon
          name={syncing ? 'loading' : 'refresh'}
          size={14}
          className={syncing ? 'spinning' : ''}
        />
      </RowAction>
      {!session.isPermanent && (
        <RowAction className="delete-btn" title="删除" onClick={() => onDelete?.(session.id)}>
          <Icon name="delete" size={14} />
        </RowAction>
      )}
    </div>
  );
}

// Conversations grouped by project, with the project-less ones under "对话".
export function SessionsPanel({
  projects,
  sessions,
  currentSessionId,
  currentProjectId,
  backendPort,
  onSelectSession,
  onNewSession,
  onDeleteSession,
  onAddProject,
  onRemoveProject,
  onSyncSession,
}: SessionsPanelProps) {
  const groups = useMemo(() => groupSessions(projects, sessions), [projects, sessions]);
  const [open, setOpen] = useState<Set<string>>(
    () => new Set(currentProjectId ? [currentProjectId] : []),
  );
  const [syncing, setSyncing] = useState<Set<string>>(() => new Set());
  // The set as of now, for a confirmation that lands before the state has been drawn.
  const syncingNow = useRef(new Set<string>());
  const [confirming, setConfirming] = useState<SessionEntry | null>(null);

  const toggle = (folder: string) =>
    setOpen((previous) => {
      const next = new Set(previous);
      if (next.has(folder)) next.delete(folder);
      else next.add(folder);
      return next;
    });

  const startSync = async (session: SessionEntry) => {
    setConfirming(null);
    if (syncingNow.current.has(session.id)) return;
    syncingNow.current.add(session.id);
    setSyncing(new Set(syncingNow.current));
    try {
      await (onSyncSession ? onSyncSession(session.id) : syncSession(session.id, backendPort));
    } catch (error) {
      console.error('[SyncSession] Failed:', session.id, error);
    } finally {
      syncingNow.current.delete(session.id);
      setSyncing(new Set(syncingNow.current));
    }
  };

  const item = (session: SessionEntry) => (
    <SessionItem
      key={session.id}
      session={session}
      active={session.id === currentSessionId}
      syncing={syncing.has(session.id)}
      onSelect={onSelectSession}
      onSync={setConfirming}
      onDelete={onDeleteSession}
    />
  );

  return (
    <div className="sessions-panel">
      <div className="panel-header">
        <span className="panel-title">项目</span>
        <div className="panel-header-actions">
          <button
            type="button"
            className="new-session-btn"
            title="新建会话"
            onClick={() => onNewSession?.(currentProjectId ?? undefined)}
          >
            <Icon name="add" size={16} />
          </button>
          <button type="button" className="new-session-btn" title="添加项目" onClick={onAddProject}>
            <Icon name="folder" size={14} />
          </button>
        </div>
      </div>
      <div className="sessions-list">
        {groups.projects.map((group) => {
          const isOpen = open.has(group.folder);
          return (
            <div className="project-group" key={group.folder}>
              <div
                className={
                  group.folder === currentProjectId ? 'project-header active' : 'project-header'
                }
                title={group.folder}
                onClick={() => toggle(group.folder)}
              >
                <Icon name={isOpen ? 'chevron-down' : 'chevron-right'} size={12} />
                <Icon name="folder" size={14} />
                <span className="project-name">{group.name}</span>
                <span className="project-count">{group.sessions.length}</span>
                <RowAction
                  className="project-remove-btn"
                  title="移除项目"
                  onClick={() => onRemoveProject?.(group.folder)}
                >
                  <Icon name="delete" size={12} />
                </RowAction>
                <RowAction
                  className="project-add-session-btn"
                  title="新建会话"
                  onClick={() => onNewSession?.(group.folder)}
                >
                  <Icon name="add" size={12} />
                </RowAction>
              </div>
              {isOpen && (
                <div className="project-sessions">
                  {group.sessions.length > 0 ? (
                    group.sessions.map(item)
                  ) : (
                    <div className="project-empty">暂无会话</div>
                  )}
                </div>
              )}
            </div>
          );
        })}
        <div className="project-group">
          <div className="group-header chat-group-header">
            <span>对话</span>
            <button
              type="button"
              className="chat-add-btn"
              title="新建对话"
              onClick={() => onNewSession?.(UNLINKED_WORKSPACE)}
            >
              <Icon name="add" size={12} />
            </button>
          </div>
          <div className="project-sessions">
            {groups.unlinked.length > 0 ? (
              groups.unlinked.map(item)
            ) : (
              <div className="project-empty">暂无对话</div>
            )}
          </div>
        </div>
      </div>
      {confirming && (
        <ConfirmDialog
          title="同步确认"
          message={
            '将从后端重新拉取「' +
            confirming.title +
            '」的消息并覆盖本地记录。同步后可能出现消息格式不兼容、内容丢失等异常情况，是否确认？'
          }
          confirmLabel="确认同步"
          cancelLabel="取消"
          danger
          onConfirm={() => void startSync(confirming)}
          onCancel={() => setConfirming(null)}
        />
      )}
    </div>
  );
}
