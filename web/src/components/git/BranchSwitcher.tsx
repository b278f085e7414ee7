import { useState } from 'react';
import { Icon } from '../shared';
import { gitService } from '../../services/gitService';
import type { GitStatus } from '../../types/git';
import { errorText } from './gitFiles';

export interface BranchSwitcherProps {
  status: GitStatus;
  cwd: string | null;
  onFeedback: (type: 'success' | 'error', message: string) => void;
}

// The branch line with its distance from the upstream, and the list to switch branches.
export function BranchSwitcher({ status, cwd, onFeedback }: BranchSwitcherProps) {
  const [open, setOpen] = useState(false);
  const [branches, setBranches] = useState<string[]>([]);
  const [switching, setSwitching] = useState(false);

  const toggle = () => {
    setOpen((was) => !was);
    if (!cwd) return setBranches([]);
    void gitService.branches(cwd).then(setBranches);
  };

  const choose = async (branch: string) => {
    if (!cwd || branch === status.branch) return setOpen(false);
    setSwitching(true);
    try {
      await gitService.checkout(cwd, branch);
      onFeedback('success', '已切换到 ' + branch);
    } catch (error) {
      onFeedback('error', '切换失败: ' + errorText(error));
    } finally {
      setSwitching(false);
      setOpen(false);
    }
  };

  return (
    <>
      <div className="branch-info" onClick={toggle}>
        <Icon name="git" size={14} />
        <span className="branch-name">{status.branch || '(无分支)'}</span>
        {status.ahead > 0 && <span className="branch-badge ahead">↑{status.ahead}</span>}
        {status.behind > 0 && <span className="branch-badge behind">↓{status.behind}</span>}
        <Icon name="chevron-down" size={12} className="branch-chevron" />
      </div>
      {open && (
        <div className="branch-dropdown">
          {switching && <div className="branch-loading">切换中...</div>}
          {branches.map((branch) => {
            const current = branch === status.branch;
            return (
              <div
                key={branch}
                className={current ? 'branch-option current' : 'branch-option'}
                onClick={() => void choose(branch)}
              >
                <Icon name="git" size={12} />
                <span>{branch}</span>
                {current && <span className="branch-current-tag">当前</span>}
              </div>
            );
          })}
          {branches.length === 0 && !switching && <div className="branch-empty">无分支</div>}
        </div>
      )}
    </>
  );
}
