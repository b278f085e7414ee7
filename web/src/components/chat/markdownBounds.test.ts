import { describe, expect, it } from 'vitest';
import { PIECE_BOUNDS, beyondBound, plainChunks } from './markdownBounds';

const lines = (n: number, line: (i: number) => string) =>
  Array.from({ length: n }, (_, i) => line(i)).join('\n');
const table = (cols: number, rows: number) => {
  const row = '|' + ' a |'.repeat(cols);
  return [row, '|' + '---|'.repeat(cols), ...Array(rows).fill(row)].join('\n');
};

describe('beyondBound', () => {
  it.each([
    [
      'an ordinary answer',
      '## 标题\n\n段落 **粗体** `code` [链接](https://e.x)\n\n- a\n  - b\n\n> q',
      null,
    ],
    ['nothing', '', null],
    ['a list 20 deep', lines(20, (i) => '  '.repeat(i) + '- item'), null],
    ['a list 1,000 deep', lines(1000, (i) => '  '.repeat(i) + '- item'), 'chars'],
    ['a list 30 deep', lines(30, (i) => '  '.repeat(i) + '- item'), 'depth'],
    ['a list 30 deep of empty items', lines(30, (i) => ' '.repeat(2 * i) + '-'), 'depth'],
    ['ordered lists 30 deep', lines(30, (i) => '   '.repeat(i) + '1. x'), 'depth'],
    ['lists 30 deep on one line', '- '.repeat(30) + 'x', 'depth'],
    ['quotes 30 deep', lines(30, (i) => '> '.repeat(i + 1) + 'q'), 'depth'],
    ['quotes 30 deep, no blanks', '>'.repeat(30) + 'x', 'depth'],
    ['a list 30 deep inside a quote', lines(30, (i) => '> ' + '  '.repeat(i) + '- x'), 'depth'],
    [
      'deeply indented code',
      '```py\n' + lines(40, (i) => ' '.repeat(4 * i) + 'x = 1') + '\n```',
      null,
    ],
    ['a table of 60 columns', table(60, 10), null],
    ['a table of 100 columns', table(100, 2), 'columns'],
    ['a table of 20 columns and 60 rows', table(20, 60), 'cells'],
    ['a table of 400 rows', table(2, 400), 'lines'],
    ['escaped pipes', '\\|'.repeat(100), null],
    ['emphasis 300 deep', '*_'.repeat(150) + 'x' + '_*'.repeat(150), 'paragraphMarks'],
    ['links 300 deep', '['.repeat(300) + 'x' + '](u)'.repeat(300), 'paragraphMarks'],
    ['a run of marks is one mark', '*'.repeat(5000) + ' ' + '`'.repeat(5000), null],
    ['marks in paragraphs apart', lines(100, () => '**a** `b` [c](d)\n'), null],
    ['marks in list items', lines(200, () => '- **w**: `c` x'), null],
    ['marks in one paragraph', lines(200, () => '**w**: `c` x'), 'paragraphMarks'],
    // such lines may continue the paragraph before them
    ['marks in indented items', lines(200, () => '      - **w** `c`'), 'paragraphMarks'],
    [
      'marks in items numbered from 2',
      lines(200, (i) => `${i + 2}. **w** \`c\``),
      'paragraphMarks',
    ],
    ['marks in many items', lines(300, () => '- **a** *b* `c`'), 'marks'],
    ['400 items', lines(400, (i) => '- item ' + i), 'lines'],
    ['a line of 15,000 characters', 'word '.repeat(3000), 'chars'],
  ])('%s', (_, text, bound) => {
    expect(beyondBound(text)).toBe(bound);
  });

  it('reads a text once at most, and not at all past its size', () => {
    const huge = lines(1000, (i) => '  '.repeat(i) + '- item ' + i);
    const piece = lines(290, (i) => `- item ${i} with **some** words`).slice(0, PIECE_BOUNDS.chars);
    const started = performance.now();
    for (let i = 0; i < 1000; i++) beyondBound(huge);
    for (let i = 0; i < 100; i++) beyondBound(piece);
    // generous for a loaded machine: reading the huge text a thousand times would take seconds
    expect(performance.now() - started).toBeLessThan(1000);
  });
});

describe('plainChunks', () => {
  it.each([
    ['', 8, ['']],
    ['short', 8, ['short']],
    ['aaa\nbbb\nccc\n', 8, ['aaa\nbbb\n', 'ccc\n']],
    ['abcdefghijkl', 5, ['abcde', 'fghij', 'kl']],
    // never between the halves of a surrogate pair
    ['abcd😀ef', 5, ['abcd', '😀ef']],
  ])('%j in chunks of %d', (text, size, chunks) => {
    expect(plainChunks(text, size)).toEqual(chunks);
    expect(plainChunks(text, size).join('')).toBe(text);
  });
});
