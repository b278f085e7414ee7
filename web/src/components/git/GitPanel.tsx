import { useMemo, useRef, useState } from 'react';
import { ConfirmDialog, Icon } from '../shared';
import type { GitStatus } from '../../types/git';
import { BranchSwitcher } from './BranchSwitcher';
import { CommitHistory } from './CommitHistory';
import { GitFileGroup } from './GitFileGroup';
import { canCommit, errorText, groupFiles, statusLetter } from './gitFiles';
import { useFeedback } from './useFeedback';

export interface GitPanelProps {
  status: GitStatus;
  cwd?: string | null;
  projectName?: string | null;
  onCommit?: (message: string) => Promise<void>;
  onStage?: (path: string) => Promise<void>;
  onUnstage?: (path: string) => Promise<void>;
  onPush?: () => Promise<void>;
  onPull?: () => Promise<void>;
  onDiscard?: (path: string) => Promise<void>;
  onFileClick?: (path: string) => void;
}

// 源代码管理: the active project's branch and changes, with the actions on them. Its state
// begins anew each time the panel opens.
export function GitPanel({
  status,
  cwd = null,
  projectName,
  onCommit,
  onStage,
  onUnstage,
  onPush,
  onPull,
  onDiscard,
  onFileClick,
}: GitPanelProps) {
  const [message, setMessage] = useState('');
  const [committing, setCommitting] = useState(false);
  const [pushing, setPushing] = useState(false);
  const [pulling, setPulling] = useState(false);
  const [historyOpen, setHistoryOpen] = useState(false);
  const [discardAsked, setDiscardAsked] = useState<string | null>(null);
  const { feedback, show } = useFeedback();
  const groups = useMemo(() => groupFiles(status.files), [status.files]);
  const filesList = useRef<HTMLDivElement>(null);
  const stagedCount = groups.staged.length;

  const commit = async () => {
    if (!canCommit(message, stagedCount, committing)) return;
    setCommitting(true);
    try {
      await onCommit?.(message);
      show('success', '提交成功');
      setMessage('');
    } catch (error) {
      show('error', '提交失败: ' + errorText(error));
    } finally {
      setCommitting(false);
    }
  };

  const remote = async (
    run: (() => Promise<void>) | undefined,
    setBusy: (busy: boolean) => void,
    done: string,
    failed: string,
  ) => {
    if (!cwd) return;
    setBusy(true);
    try {
      await run?.();
      show('success', done);
    } catch (error) {
      show('error', failed + errorText(error));
    } finally {
      setBusy(false);
    }
  };

  // Discarding cannot be undone, so it asks first.
  const discard = async (path: string) => {
    setDiscardAsked(null);
    try {
      await onDiscard?.(path);
      show('success', '已丢弃 ' + path);
    } catch (error) {
      show('error', '丢弃失败: ' + errorText(error));
    }
  };

  // Staging failures are not shown here: they reach the page's handler of unhandled failures.
  const stage = (path: string) => void onStage?.(path);
  const unstage = (path: string) => void onUnstage?.(path);
  const open = (path: string) => onFileClick?.(path);
  const total = status.files.length;

  return (
    <div className="git-panel">
      <div className="panel-header">
        <div className="panel-title-row">
          <span className="panel-title">源代码管理</span>
          {projectName && <span className="panel-project-tag">{projectName}</span>}
        </div>
        <div className="panel-actions">
          <button
            className="panel-action"
            title="推送"
            disabled={pushing}
            onClick={() => void remote(onPush, setPushing, '推送成功', '推送失败: ')}
          >
            <Icon name="push" size={16} />
          </button>
          <button
            className="panel-action"
            title="拉取"
            disabled={pulling}
            onClick={() => void remote(onPull, setPulling, '拉取成功', '拉取失败: ')}
          >
            <Icon name="pull" size={16} />
          </button>
          <button
            className="panel-action"
            title="提交历史"
            onClick={() => setHistoryOpen((was) => !was)}
          >
            <Icon name="chat" size={16} />
          </button>
        </div>
      </div>

      {feedback && (
        <div className={`git-feedback ${feedback.type}`} role="status">
          {feedback.message}
        </div>
      )}

      <BranchSwitcher status={status} cwd={cwd} onFeedback={show} />

      <div className="commit-area">
        <textarea
          className="commit-input"
          rows={3}
          placeholder="提交信息..."
          value={message}
          onChange={(e) => setMessage(e.target.value)}
        />
        <button
          className="commit-button"
          disabled={!canCommit(message, stagedCount, committing)}
          onClick={() => void commit()}
        >
          {committing ? '提交中...' : `提交 (${stagedCount})`}
        </button>
      </div>

      <div className="git-files" ref={filesList}>
        {(
          [
            // staging a conflicted file marks its conflicts resolved
            ['合并冲突', groups.conflicted, stage, 'add', '标记为已解决'],
            ['已暂存的更改', groups.staged, unstage, 'remove', '取消暂存'],
            ['已更改', groups.changed, stage, 'add', '暂存'],
            ['未跟踪', groups.untracked, stage, 'add', '暂存'],
          ] as const
        ).map(
          ([title, files, onAction, actionIcon, actionTitle]) =>
            files.length > 0 && (
              <GitFileGroup
                key={title}
                title={title}
                count={files.length}
                files={files}
                onAction={onAction}
                onDiscard={setDiscardAsked}
                onFileClick={open}
                actionIcon={actionIcon}
                actionTitle={actionTitle}
                getStatusLabel={statusLetter}
                scrollRoot={filesList}
              />
            ),
        )}
        {total === 0 && <div className="git-empty">没有待提交的更改</div>}
      </div>

      {historyOpen && <CommitHistory cwd={cwd} />}

      {discardAsked !== null && (
        <ConfirmDialog
          title="丢弃更改"
          message={`确定要丢弃 ${discardAsked} 的更改吗？此操作无法撤销。`}
          confirmLabel="丢弃"
          danger
          onConfirm={() => void discard(discardAsked)}
          onCancel={() => setDiscardAsked(null)}
        />
      )}
    </div>
  );
}
