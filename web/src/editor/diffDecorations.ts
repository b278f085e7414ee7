import type { DiffLine } from '../types/git';

export type EditorTheme = 'dark' | 'light';

export interface DiffMark {
  line: number;
  className: string;
  rulerColor: string;
}

// Added lines are blue, not green; deleted lines only get a ruler mark (no style rule).
const MARKS: Record<string, [prefix: string, rulerColor: string]> = {
  added: ['diff-added-line-', '#60a5fa'],
  deleted: ['diff-deleted-line-', '#ef4444'],
};
const OTHER: [string, string] = ['diff-modified-line-', '#4ade80'];

export function diffMarks(lines: readonly DiffLine[], theme: EditorTheme): DiffMark[] {
  return lines.map(({ line, type }) => {
    const [prefix, rulerColor] = Object.hasOwn(MARKS, type) ? MARKS[type] : OTHER;
    return { line, className: prefix + theme, rulerColor };
  });
}
