import { describe, expect, it } from 'vitest';
import type { FileStatus } from '../../types/git';
import { canCommit, groupFiles, historyDay, projectFilePath, statusLetter } from './gitFiles';

const f = (path: string, status: FileStatus['status'], staged: boolean): FileStatus => ({
  path,
  status,
  staged,
});

describe('groups', () => {
  it('splits conflicts, staged, changed and untracked, each in the order of the status', () => {
    const files = [
      f('b.ts', 'modified', true),
      f('a.ts', 'added', true),
      f('gone.ts', 'deleted', false),
      f('冲突 1.ts', 'conflicted', false),
      f('c.ts', 'modified', false),
      f('新.md', 'untracked', false),
      f('z', 'untracked', false),
      f('both.ts', 'conflicted', false),
    ];
    const groups = groupFiles(files);
    expect(groups.conflicted.map((x) => x.path)).toEqual(['冲突 1.ts', 'both.ts']);
    expect(groups.staged.map((x) => x.path)).toEqual(['b.ts', 'a.ts']);
    expect(groups.changed.map((x) => x.path)).toEqual(['gone.ts', 'c.ts']);
    expect(groups.untracked.map((x) => x.path)).toEqual(['新.md', 'z']);
  });
});

describe('rules', () => {
  it.each([
    ['modified', 'M'],
    ['added', 'A'],
    ['deleted', 'D'],
    ['untracked', 'U'],
    ['conflicted', 'C'],
    ['renamed', '?'],
    ['toString', '?'],
  ])('status %s shows %s', (status, letter) => expect(statusLetter(status)).toBe(letter));

  // message, staged count, committing → enabled
  it.each([
    ['fix', 1, false, true],
    ['  fix  ', 2, false, true],
    ['', 1, false, false],
    [' \n\t ', 1, false, false],
    ['fix', 0, false, false],
    ['fix', 1, true, false],
  ] as const)('commit %j with %i staged, busy %s: %s', (message, staged, busy, enabled) => {
    expect(canCommit(message, staged, busy)).toBe(enabled);
  });

  it.each([
    ['/home/u/p', 'src/a.ts', '/home/u/p/src/a.ts'],
    ['C:\\w\\p', 'docs/说明.md', 'C:/w/p/docs/说明.md'],
  ])('project %s + %s opens %s', (project, path, full) => {
    expect(projectFilePath(project, path)).toBe(full);
  });

  it.each([
    ['2025-01-01 12:00:00 +0800', '2025-01-01'],
    ['2025-01-01', '2025-01-01'],
  ])('date %s shows as %s', (date, day) => expect(historyDay(date)).toBe(day));
});
