import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { gitService } from './gitService';
import { installFakeBridge, removeFakeBridge, spyConsole } from '../test/fakeBridge';

const SHELL_ERROR = 'fatal: not a git repository (or any of the parent directories): .git';
const CWD = '/home/u/proj';

type Row = [
  call: () => Promise<unknown>,
  command: string,
  args: Record<string, unknown>,
  outcome: { passes: true } | { gives: unknown },
  log: ['error' | 'warn', string] | null,
];
const PASSES = { passes: true } as const;

// prettier-ignore
const failurePolicy: Row[] = [
  [() => gitService.status(CWD), 'git_status', { cwd: CWD }, { gives: { branch: '', ahead: 0, behind: 0, files: [] } }, ['error', '[gitService] git_status 失败:']],
  [() => gitService.add(CWD, ['a.ts']), 'git_add', { cwd: CWD, paths: ['a.ts'] }, PASSES, null],
  [() => gitService.reset(CWD, ['a.ts']), 'git_reset', { cwd: CWD, paths: ['a.ts'] }, PASSES, null],
  [() => gitService.commit(CWD, 'fix'), 'git_commit', { cwd: CWD, message: 'fix' }, PASSES, null],
  [() => gitService.push(CWD), 'git_push', { cwd: CWD }, PASSES, null],
  [() => gitService.pull(CWD), 'git_pull', { cwd: CWD }, PASSES, null],
  [() => gitService.log(CWD), 'git_log', { cwd: CWD, count: 20 }, { gives: [] }, ['error', '[gitService] git_log 失败:']],
  [() => gitService.branches(CWD), 'git_branches', { cwd: CWD }, { gives: [] }, ['error', '[gitService] git_branches 失败:']],
  [() => gitService.checkout(CWD, 'dev'), 'git_checkout', { cwd: CWD, branch: 'dev' }, PASSES, null],
  [() => gitService.discard(CWD, ['a.ts']), 'git_discard', { cwd: CWD, paths: ['a.ts'] }, PASSES, null],
  [() => gitService.diffFile(CWD, 'a.ts'), 'git_diff_file', { cwd: CWD, filePath: 'a.ts' }, { gives: [] }, ['error', '[gitService] git_diff_file 失败:']],
  [() => gitService.showHead(CWD, 'a.ts'), 'git_show_head', { cwd: CWD, filePath: 'a.ts' }, { gives: '' }, ['warn', '[gitService] git_show_head 失败:']],
  [() => gitService.diffText(CWD, 'a.ts'), 'git_diff_text', { cwd: CWD, filePath: 'a.ts' }, { gives: '' }, ['warn', '[gitService] git_diff_text 失败:']],
];

let consoleSpy: ReturnType<typeof spyConsole>;
beforeEach(() => {
  consoleSpy = spyConsole();
});
afterEach(() => {
  removeFakeBridge();
  vi.restoreAllMocks();
});

it.each(failurePolicy)('a failed git command: %#', async (call, command, args, outcome, log) => {
  const bridge = installFakeBridge(() => Promise.reject(SHELL_ERROR));
  if ('passes' in outcome) await expect(call()).rejects.toBe(SHELL_ERROR);
  else expect(await call()).toEqual(outcome.gives);

  expect(bridge.invoke).toHaveBeenCalledWith(command, args);
  const logged = [...consoleSpy.error.mock.calls, ...consoleSpy.warn.mock.calls];
  if (log) {
    expect(consoleSpy[log[0]]).toHaveBeenCalledWith(log[1], SHELL_ERROR);
    expect(logged).toHaveLength(1);
  } else {
    expect(logged).toHaveLength(0);
  }
});

it('answers sample data outside the shell, and copies of it', async () => {
  removeFakeBridge();
  const status = await gitService.status(CWD);
  expect(status).toEqual({ branch: 'main', ahead: 0, behind: 0, files: [] });
  status.files.push({ path: 'x', status: 'added', staged: true });
  expect((await gitService.status(CWD)).files).toEqual([]);

  const [commit] = await gitService.log(CWD);
  expect(commit).toMatchObject({ short_hash: 'abc1234', author: 'Developer', message: '初始提交' });
  commit.message = 'changed';
  expect((await gitService.log(CWD))[0].message).toBe('初始提交');

  expect(await gitService.branches(CWD)).toEqual(['main']);
  await gitService.commit(CWD, 'msg');
  expect(consoleSpy.log).toHaveBeenCalledWith('[gitService] mock commit:', 'msg');
});
