import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { gitService } from '../../services/gitService';
import { spyConsole } from '../../test/fakeBridge';
import type { CommitInfo, GitStatus } from '../../types/git';
import { GitPanel, type GitPanelProps } from './GitPanel';
import { GIT_ROW_HEIGHT } from './useVisibleRows';

const STATUS: GitStatus = {
  branch: 'main',
  ahead: 2,
  behind: 1,
  files: [
    { path: 'src/a.ts', status: 'modified', staged: true },
    { path: 'b.ts', status: 'deleted', staged: false },
    { path: '说明.md', status: 'untracked', staged: false },
  ],
};
const EMPTY: GitStatus = { branch: '', ahead: 0, behind: 0, files: [] };

const props = (over: Partial<GitPanelProps> = {}): GitPanelProps => ({
  status: STATUS,
  cwd: '/p',
  projectName: 'p',
  onCommit: vi.fn(async () => {}),
  onStage: vi.fn(async () => {}),
  onUnstage: vi.fn(async () => {}),
  onPush: vi.fn(async () => {}),
  onPull: vi.fn(async () => {}),
  onDiscard: vi.fn(async () => {}),
  onFileClick: vi.fn(),
  ...over,
});

const user = () => userEvent.setup({ advanceTimers: vi.advanceTimersByTime });
const feedback = () => document.querySelector('.git-feedback');
const commitButton = () => document.querySelector('.commit-button') as HTMLButtonElement;
const item = (path: string) => screen.getByText(path).closest('.git-file-item') as HTMLElement;

beforeEach(() => {
  spyConsole();
  vi.useFakeTimers({ shouldAdvanceTime: true });
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('what it shows', () => {
  it('the branch with its distances and the three groups with letters and counts', () => {
    render(<GitPanel {...props()} />);
    expect(document.querySelector('.panel-project-tag')).toHaveTextContent('p');
    expect(document.querySelector('.branch-name')).toHaveTextContent('main');
    expect(document.querySelector('.branch-badge.ahead')).toHaveTextContent('↑2');
    expect(document.querySelector('.branch-badge.behind')).toHaveTextContent('↓1');
    const groups = [...document.querySelectorAll('.file-group')].map((g) => [
      g.querySelector('.group-header')!.firstChild!.textContent,
      g.querySelector('.group-count')!.textContent,
      [...g.querySelectorAll('.status-badge')].map((b) => b.textContent).join(''),
    ]);
    expect(groups).toEqual([
      ['已暂存的更改', '1', 'M'],
      ['已更改', '1', 'D'],
      ['未跟踪', '1', 'U'],
    ]);
    expect(commitButton()).toHaveTextContent('提交 (1)');
  });

  it('a merge in progress: its conflicts first, in their own group, resolved by staging', async () => {
    const p = props({
      status: {
        ...STATUS,
        files: [...STATUS.files, { path: 'both.ts', status: 'conflicted', staged: false }],
      },
    });
    render(<GitPanel {...p} />);
    const groups = [...document.querySelectorAll('.file-group')].map((g) => [
      g.querySelector('.group-header')!.firstChild!.textContent,
      [...g.querySelectorAll('.git-file-item')].map((i) => i.textContent).join(),
    ]);
    expect(groups).toEqual([
      ['合并冲突', 'Cboth.ts'],
      ['已暂存的更改', 'Msrc/a.ts'],
      ['已更改', 'Db.ts'],
      ['未跟踪', 'U说明.md'],
    ]);
    await user().click(within(item('both.ts')).getByTitle('标记为已解决'));
    expect(p.onStage).toHaveBeenCalledWith('both.ts');
  });

  it('renders only the rows in view of thousands of changed files', () => {
    const files = Array.from({ length: 5000 }, (_, i) => ({
      path: `src/file-${i}.ts`,
      status: 'modified' as const,
      staged: false,
    }));
    const box = (top: number, height: number) =>
      DOMRect.fromRect({ x: 0, y: top, width: 300, height });
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (
      this: HTMLElement,
    ) {
      // the list shows 400 px; the rows begin 30 px below its top, less what is scrolled away
      if (this.classList.contains('git-files')) return box(100, 400);
      const list = this.closest('.git-files') as HTMLElement | null;
      return box(130 - (list?.scrollTop ?? 0), files.length * GIT_ROW_HEIGHT);
    });
    render(<GitPanel {...props({ status: { ...STATUS, files } })} />);
    const shown = () => [...document.querySelectorAll('.file-path')].map((e) => e.textContent);
    expect(shown().length).toBeLessThan(100);
    expect(shown()[0]).toBe('src/file-0.ts');
    expect(document.querySelector('.group-count')).toHaveTextContent('5000');

    const list = document.querySelector('.git-files') as HTMLElement;
    act(() => {
      list.scrollTop = GIT_ROW_HEIGHT * 3000;
      list.dispatchEvent(new Event('scroll'));
    });
    expect(shown().length).toBeLessThan(100);
    expect(shown()).toContain('src/file-3001.ts');
    expect(shown()).not.toContain('src/file-0.ts');
  });

  it('without a project: no branch, no changes, and push and pull do nothing', async () => {
    const p = props({ status: EMPTY, cwd: null, projectName: null });
    render(<GitPanel {...p} />);
    expect(document.querySelector('.branch-name')).toHaveTextContent('(无分支)');
    expect(document.querySelector('.branch-badge')).toBeNull();
    expect(document.querySelector('.git-empty')).toHaveTextContent('没有待提交的更改');
    expect(document.querySelector('.panel-project-tag')).toBeNull();
    await user().click(screen.getByTitle('推送'));
    await user().click(screen.getByTitle('拉取'));
    expect(p.onPush).not.toHaveBeenCalled();
    expect(p.onPull).not.toHaveBeenCalled();
    expect(feedback()).toBeNull();
  });
});

describe('actions', () => {
  it('commits the message as typed, empties it on success and keeps it on failure', async () => {
    const onCommit = vi.fn<(m: string) => Promise<void>>().mockResolvedValueOnce();
    render(<GitPanel {...props({ onCommit })} />);
    const input = screen.getByPlaceholderText('提交信息...');
    await user().type(input, '  ');
    expect(commitButton()).toBeDisabled();
    await user().type(input, 'fix ');
    await user().click(commitButton());
    expect(onCommit).toHaveBeenCalledWith('  fix ');
    expect(feedback()).toHaveTextContent('提交成功');
    expect(feedback()).toHaveClass('success');
    expect(input).toHaveValue('');

    onCommit.mockRejectedValueOnce('git commit -m again 失败: ');
    await user().type(input, 'again');
    await user().click(commitButton());
    expect(feedback()).toHaveTextContent('提交失败: git commit -m again 失败:');
    expect(feedback()).toHaveClass('error');
    expect(input).toHaveValue('again');
  });

  it('shows 提交中... and stays disabled while the commit runs', async () => {
    let finish!: () => void;
    const onCommit = vi.fn(() => new Promise<void>((done) => (finish = done)));
    render(<GitPanel {...props({ onCommit })} />);
    await user().type(screen.getByPlaceholderText('提交信息...'), 'x');
    await user().click(commitButton());
    expect(commitButton()).toHaveTextContent('提交中...');
    expect(commitButton()).toBeDisabled();
    await act(async () => finish());
    expect(commitButton()).toHaveTextContent('提交 (1)');
  });

  // button, prop, success text, failure prefix
  it.each([
    ['推送', 'onPush', '推送成功', '推送失败: '],
    ['拉取', 'onPull', '拉取成功', '拉取失败: '],
  ] as const)('%s: busy while it runs, then its feedback', async (title, prop, done, failed) => {
    let settle!: (error?: string) => void;
    const run = vi.fn(() => new Promise<void>((ok, no) => (settle = (e) => (e ? no(e) : ok()))));
    render(<GitPanel {...props({ [prop]: run })} />);
    const button = screen.getByTitle(title);
    await user().click(button);
    expect(button).toBeDisabled();
    await act(async () => settle());
    expect(button).toBeEnabled();
    expect(feedback()).toHaveTextContent(done);
    await user().click(button);
    await act(async () => settle('fatal: could not read Username'));
    expect(feedback()).toHaveTextContent(failed + 'fatal: could not read Username');
  });

  it('feedback lasts 3 s, and a new one replaces it with its own 3 s', async () => {
    const onPull = vi.fn(async () => {});
    render(<GitPanel {...props({ onPull })} />);
    await user().click(screen.getByTitle('推送'));
    await act(() => vi.advanceTimersByTimeAsync(2000));
    await user().click(screen.getByTitle('拉取'));
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(feedback()).toHaveTextContent('拉取成功');
    await act(() => vi.advanceTimersByTimeAsync(1100));
    expect(feedback()).toBeNull();
  });

  it('stages, unstages and opens with the path as git reports it', async () => {
    const p = props();
    render(<GitPanel {...p} />);
    await user().click(within(item('说明.md')).getByTitle('暂存'));
    expect(p.onStage).toHaveBeenCalledWith('说明.md');
    await user().click(within(item('src/a.ts')).getByTitle('取消暂存'));
    expect(p.onUnstage).toHaveBeenCalledWith('src/a.ts');
    await user().click(screen.getByText('b.ts'));
    expect(p.onFileClick).toHaveBeenCalledWith('b.ts');
  });

  it('discards only after the user confirms, then tells what happened', async () => {
    const onDiscard = vi
      .fn<(path: string) => Promise<void>>()
      .mockResolvedValueOnce()
      .mockRejectedValueOnce('git checkout -- b.ts 失败: error: pathspec');
    render(<GitPanel {...props({ onDiscard })} />);
    await user().click(within(item('b.ts')).getByTitle('丢弃更改'));
    await user().click(screen.getByText('取消'));
    expect(onDiscard).not.toHaveBeenCalled();

    await user().click(within(item('b.ts')).getByTitle('丢弃更改'));
    await user().click(screen.getByRole('button', { name: '丢弃' }));
    expect(onDiscard).toHaveBeenCalledWith('b.ts');
    expect(feedback()).toHaveTextContent('已丢弃 b.ts');

    await user().click(within(item('b.ts')).getByTitle('丢弃更改'));
    await user().click(screen.getByRole('button', { name: '丢弃' }));
    expect(feedback()).toHaveTextContent('丢弃失败: git checkout -- b.ts 失败: error: pathspec');
  });
});

describe('branches', () => {
  it('lists branches anew on every click; the current one only closes the list', async () => {
    const branches = vi.spyOn(gitService, 'branches').mockResolvedValue(['main', 'dev']);
    const checkout = vi.spyOn(gitService, 'checkout').mockResolvedValue();
    render(<GitPanel {...props()} />);
    const line = document.querySelector('.branch-info')!;
    await user().click(line);
    const options = [...document.querySelectorAll('.branch-option')];
    expect(options.map((o) => o.textContent)).toEqual(['main当前', 'dev']);
    expect(options[0]).toHaveClass('current');
    await user().click(options[0]);
    expect(checkout).not.toHaveBeenCalled();
    expect(document.querySelector('.branch-dropdown')).toBeNull();
    await user().click(line);
    expect(branches).toHaveBeenCalledTimes(2);
  });

  it('switches to another branch with 切换中... meanwhile, and says how it went', async () => {
    vi.spyOn(gitService, 'branches').mockResolvedValue(['main', 'dev']);
    let settle!: (error?: string) => void;
    const checkout = vi
      .spyOn(gitService, 'checkout')
      .mockImplementation(() => new Promise((ok, no) => (settle = (e) => (e ? no(e) : ok()))));
    render(<GitPanel {...props()} />);
    await user().click(document.querySelector('.branch-info')!);
    await user().click(screen.getByText('dev'));
    expect(checkout).toHaveBeenCalledWith('/p', 'dev');
    expect(document.querySelector('.branch-loading')).toHaveTextContent('切换中...');
    await act(async () => settle());
    expect(feedback()).toHaveTextContent('已切换到 dev');
    expect(document.querySelector('.branch-dropdown')).toBeNull();

    await user().click(document.querySelector('.branch-info')!);
    await user().click(screen.getByText('dev'));
    await act(async () => settle('error: Your local changes would be overwritten'));
    expect(feedback()).toHaveTextContent(
      '切换失败: error: Your local changes would be overwritten',
    );
    expect(document.querySelector('.branch-dropdown')).toBeNull();
  });

  it('shows 无分支 when git lists none', async () => {
    vi.spyOn(gitService, 'branches').mockResolvedValue([]);
    render(<GitPanel {...props()} />);
    await user().click(document.querySelector('.branch-info')!);
    expect(document.querySelector('.branch-empty')).toHaveTextContent('无分支');
  });
});

describe('history', () => {
  const commit = (i: number): CommitInfo => ({
    hash: `h${i}`,
    short_hash: `s${i}`,
    author: 'Ann',
    date: '2025-01-0' + (i % 9) + ' 12:00:00 +0800',
    message: `m${i}`,
  });

  it('reads 15 commits when opened, on refresh and for a new project', async () => {
    const log = vi.spyOn(gitService, 'log').mockResolvedValue([commit(1), commit(2)]);
    const { rerender } = render(<GitPanel {...props()} />);
    await user().click(screen.getByTitle('提交历史'));
    expect(log).toHaveBeenLastCalledWith('/p', 15);
    const entry = (await screen.findByText('m1')).closest('.history-entry')!;
    expect(entry.querySelector('.history-hash')).toHaveTextContent('s1');
    expect(entry.querySelector('.history-author')).toHaveTextContent('Ann');
    expect(entry.querySelector('.history-date')).toHaveTextContent(/^2025-01-01$/);

    await user().click(screen.getByTitle('刷新'));
    rerender(<GitPanel {...props({ cwd: '/q' })} />);
    expect(log.mock.calls).toEqual([
      ['/p', 15],
      ['/p', 15],
      ['/q', 15],
    ]);
    await user().click(screen.getByTitle('提交历史'));
    expect(document.querySelector('.git-history')).toBeNull();
  });

  it('shows 加载中... while reading and 无提交记录 for none', async () => {
    let answer!: (c: CommitInfo[]) => void;
    vi.spyOn(gitService, 'log').mockImplementation(() => new Promise((ok) => (answer = ok)));
    render(<GitPanel {...props()} />);
    await user().click(screen.getByTitle('提交历史'));
    expect(document.querySelector('.history-loading')).toHaveTextContent('加载中...');
    expect(document.querySelector('.history-empty')).toBeNull();
    await act(async () => answer([]));
    expect(document.querySelector('.history-empty')).toHaveTextContent('无提交记录');
  });
});
