import { expect, it } from 'vitest';
import type { DiffLine } from '../types/git';
import { diffMarks } from './diffDecorations';

it.each([
  ['dark', 'added', 'diff-added-line-dark', '#60a5fa'],
  ['light', 'added', 'diff-added-line-light', '#60a5fa'],
  ['dark', 'deleted', 'diff-deleted-line-dark', '#ef4444'],
  ['light', 'modified', 'diff-modified-line-light', '#4ade80'],
  ['dark', 'renamed', 'diff-modified-line-dark', '#4ade80'],
  ['dark', 'constructor', 'diff-modified-line-dark', '#4ade80'],
] as const)('a %s %s line gets %s and ruler %s', (theme, type, className, rulerColor) => {
  const lines = [{ line: 3, type } as unknown as DiffLine];
  expect(diffMarks(lines, theme)).toEqual([{ line: 3, className, rulerColor }]);
});

it('keeps one mark per line in order, and none for an empty list', () => {
  const lines: DiffLine[] = [
    { line: 3, type: 'added' },
    { line: 7, type: 'deleted' },
  ];
  expect(diffMarks(lines, 'light').map((m) => m.line)).toEqual([3, 7]);
  expect(diffMarks([], 'dark')).toEqual([]);
});
