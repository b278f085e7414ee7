import { useCallback, useEffect, useRef, useState } from 'react';
import { Icon } from '../shared';
import { gitService } from '../../services/gitService';
import type { CommitInfo } from '../../types/git';
import { historyDay } from './gitFiles';

export const HISTORY_COUNT = 15;

// The last commits of the project, read when shown, when the project changes and on refresh.
export function CommitHistory({ cwd }: { cwd: string | null }) {
  const [commits, setCommits] = useState<CommitInfo[]>([]);
  const [loading, setLoading] = useState(false);
  const latest = useRef(0);

  const load = useCallback(async () => {
    const read = ++latest.current;
    setLoading(true);
    const found = cwd ? await gitService.log(cwd, HISTORY_COUNT) : [];
    if (read !== latest.current) return; // a newer read is under way
    setCommits(found);
    setLoading(false);
  }, [cwd]);

  useEffect(() => {
    void load();
  }, [load]);

  return (
    <div className="git-history">
      <div className="history-header">
        <span>提交历史</span>
        <button className="panel-action" title="刷新" onClick={() => void load()}>
          <Icon name="refresh" size={12} />
        </button>
      </div>
      <div className="history-list">
        {loading && <div className="history-loading">加载中...</div>}
        {!loading && commits.length === 0 && <div className="history-empty">无提交记录</div>}
        {commits.map((commit) => (
          <div className="history-entry" key={commit.hash}>
            <div className="history-message">{commit.message}</div>
            <div className="history-meta">
              <span className="history-hash">{commit.short_hash}</span>
              <span className="history-author">{commit.author}</span>
              <span className="history-date">{historyDay(commit.date)}</span>
            </div>
          </div>
        ))}
      </div>
    </div>
  );
}
