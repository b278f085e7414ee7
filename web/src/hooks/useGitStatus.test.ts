import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest';
import { gitService } from '../services/gitService';
import { spyConsole } from '../test/fakeBridge';
import type { GitStatus } from '../types/git';
import { GIT_POLL_INTERVAL_MS, pathInProject, useGitStatus } from './useGitStatus';

type Props = { cwd: string | null; file: string | null; enabled: boolean; disk?: number };
const statusOf = (branch: string): GitStatus => ({ branch, ahead: 1, behind: 0, files: [] });

// Each status read stays open until the test answers it.
let reads: { cwd: string; answer: (status: GitStatus) => void }[];
let status: MockInstance<typeof gitService.status>;
let diff: MockInstance<typeof gitService.diffFile>;

beforeEach(() => {
  spyConsole();
  vi.useFakeTimers();
  reads = [];
  status = vi
    .spyOn(gitService, 'status')
    .mockImplementation((cwd) => new Promise((answer) => reads.push({ cwd, answer })));
  diff = vi.spyOn(gitService, 'diffFile').mockResolvedValue([]);
});
afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

const wait = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const answer = (i: number, value: GitStatus) => act(async () => reads[i].answer(value));
const mount = (props: Props) =>
  renderHook((p: Props) => useGitStatus(p.cwd, p.file, p.enabled, p.disk), {
    initialProps: props,
  });

describe('pathInProject', () => {
  // prettier-ignore
  it.each([
    ['/home/u/p', '/home/u/p/src/a.ts', 'src/a.ts'],
    ['/home/u/p/', '/home/u/p/src/a.ts', 'src/a.ts'],
    ['C:\\w\\p', 'C:/w/p/中文.md', '中文.md'],
    ['/home/u/p', '/home/u/other/a.ts', '/home/u/other/a.ts'],
    ['/home/u/p', '/home/u/pp/a.ts', '/home/u/pp/a.ts'],
  ])('%s + %s → %s', (project, file, relative) => {
    expect(pathInProject(project, file)).toBe(relative);
  });
});

describe('status poll', () => {
  it('reads at once, then 5 s after each answer, never two reads at a time', async () => {
    const { result } = mount({ cwd: '/p', file: null, enabled: true });
    expect(reads).toHaveLength(1);
    // a read slower than the interval does not start a second one
    await wait(GIT_POLL_INTERVAL_MS * 3);
    expect(reads).toHaveLength(1);
    await answer(0, statusOf('main'));
    expect(result.current.gitStatus.branch).toBe('main');
    await wait(GIT_POLL_INTERVAL_MS - 1);
    expect(reads).toHaveLength(1);
    await wait(1);
    expect(reads).toHaveLength(2);
  });

  it('folds refreshes asked for during a read into one read after it', async () => {
    const { result } = mount({ cwd: '/p', file: null, enabled: false });
    let done = 0;
    act(() => {
      for (let i = 0; i < 3; i++) void result.current.refreshGitStatus().then(() => done++);
    });
    expect(reads).toHaveLength(1);
    await answer(0, statusOf('a'));
    expect(reads).toHaveLength(2);
    await answer(1, statusOf('b'));
    expect(done).toBe(3);
    expect(result.current.gitStatus.branch).toBe('b');
    expect(reads).toHaveLength(2);
  });

  it('drops the answer for a project that is no longer active and reads the new one', async () => {
    const { result, rerender } = mount({ cwd: '/a', file: null, enabled: true });
    rerender({ cwd: '/b', file: null, enabled: true });
    await answer(0, statusOf('of-a'));
    expect(result.current.gitStatus.branch).toBe('');
    expect(reads.map((r) => r.cwd)).toEqual(['/a', '/b']);
    await answer(1, statusOf('of-b'));
    expect(result.current.gitStatus.branch).toBe('of-b');
  });

  it('stops while the panel is closed and keeps the last status', async () => {
    const { result, rerender } = mount({ cwd: '/p', file: null, enabled: true });
    await answer(0, statusOf('main'));
    rerender({ cwd: '/p', file: null, enabled: false });
    await wait(GIT_POLL_INTERVAL_MS * 4);
    expect(reads).toHaveLength(1);
    expect(result.current.gitStatus.branch).toBe('main');
    rerender({ cwd: '/p', file: null, enabled: true });
    expect(reads).toHaveLength(2);
  });

  it('keeps the status it has when a poll finds the same, so nothing renders it again', async () => {
    const files = [{ path: 'a.ts', status: 'modified' as const, staged: false }];
    const { result } = mount({ cwd: '/p', file: '/p/a.ts', enabled: true });
    await answer(0, { ...statusOf('main'), files });
    const first = result.current.gitStatus;
    const diffReads = diff.mock.calls.length;
    await wait(GIT_POLL_INTERVAL_MS);
    await answer(1, { ...statusOf('main'), files: files.map((f) => ({ ...f })) });
    expect(result.current.gitStatus).toBe(first);
    // the file's lines are still read: they may have changed against HEAD
    expect(diff.mock.calls.length).toBe(diffReads + 1);
    await wait(GIT_POLL_INTERVAL_MS);
    await answer(2, { ...statusOf('main'), files: [{ ...files[0], staged: true }] });
    expect(result.current.gitStatus).not.toBe(first);
    expect(result.current.gitStatus.files[0].staged).toBe(true);
  });

  it('gives the empty status without a project, without asking git', async () => {
    const { result, rerender } = mount({ cwd: '/p', file: null, enabled: true });
    await answer(0, statusOf('main'));
    rerender({ cwd: null, file: null, enabled: true });
    await wait(GIT_POLL_INTERVAL_MS * 2);
    expect(result.current.gitStatus).toEqual({ branch: '', ahead: 0, behind: 0, files: [] });
    expect(status).toHaveBeenCalledTimes(1);
  });
});

describe('diff lines', () => {
  it('reads the active file relative to the project again on every new status', async () => {
    diff.mockResolvedValue([{ line: 3, type: 'added' }]);
    const { result, rerender } = mount({ cwd: '/p', file: '/p/src/a.ts', enabled: true });
    await wait(0);
    expect(diff).toHaveBeenLastCalledWith('/p', 'src/a.ts');
    expect(result.current.diffLines).toEqual([{ line: 3, type: 'added' }]);
    const before = diff.mock.calls.length;
    await answer(0, statusOf('main'));
    expect(diff.mock.calls.length).toBe(before + 1);

    rerender({ cwd: '/p', file: null, enabled: true });
    await wait(0);
    expect(result.current.diffLines).toEqual([]);
  });

  it('follows a save of the file with the panel closed, without reading the status', async () => {
    diff.mockResolvedValue([]);
    const { result, rerender } = mount({ cwd: '/p', file: '/p/a.ts', enabled: false, disk: 0 });
    await wait(0);
    diff.mockResolvedValue([{ line: 2, type: 'added' }]);
    rerender({ cwd: '/p', file: '/p/a.ts', enabled: false, disk: 1 });
    await wait(0);
    expect(result.current.diffLines).toEqual([{ line: 2, type: 'added' }]);
    expect(diff).toHaveBeenCalledTimes(2);
    expect(status).not.toHaveBeenCalled();
  });

  it('keeps only the answer for the file that is still active', async () => {
    const answers: Record<string, (lines: { line: number; type: 'added' }[]) => void> = {};
    diff.mockImplementation((_cwd, file) => new Promise((done) => (answers[file] = done)));
    const { result, rerender } = mount({ cwd: '/p', file: '/p/a', enabled: false });
    rerender({ cwd: '/p', file: '/p/b', enabled: false });
    await act(async () => {
      answers.b([{ line: 2, type: 'added' }]);
      answers.a([{ line: 1, type: 'added' }]);
    });
    expect(result.current.diffLines).toEqual([{ line: 2, type: 'added' }]);
  });
});
