import { describe, expect, it } from 'vitest';
import { countLines, restoreLineEnds, sameAsDisk } from './lineEnds';

const BOM = '\uFEFF';

// The editor's text is what the editor gives back: no mark, one kind of ending throughout.
describe('restoreLineEnds', () => {
  it.each([
    ['LF only, unchanged', 'a\nb\n', 'a\nb\n', 'a\nb\n'],
    ['the mark kept', `${BOM}a\nb`, 'a\nbX', `${BOM}a\nbX`],
    ['the mark not doubled', `${BOM}a`, `${BOM}aX`, `${BOM}aX`],
    ['no mark added', 'a\r\n', 'aX\r\n', 'aX\r\n'],
    ['CRLF throughout, new line too', 'a\r\nb\r\n', 'a\r\nbX\r\nc\r\n', 'a\r\nbX\r\nc\r\n'],
    ['CRLF throughout, given as LF', 'a\r\nb\r\n', 'a\nb\nc', 'a\r\nb\r\nc'],
    ['CR throughout (the editor gives CRLF)', 'a\rb\r', 'a\r\nbX\r\n', 'a\rbX\r'],
    [
      'a typed character keeps its line ending',
      'a\r\nb\nc\nd\n',
      'aX\nb\nc\nd\n',
      'aX\r\nb\nc\nd\n',
    ],
    [
      'a new line takes the most common ending',
      'a\r\nb\nc\n',
      'a\nnew\nb\nc\n',
      'a\r\nnew\nb\nc\n',
    ],
    ['a removed line takes its ending along', 'a\r\nb\nc\r\nd\n', 'a\nc\nd\n', 'a\r\nc\r\nd\n'],
    [
      'edits apart, lines added before the second',
      'l1\r\nl2\nl3\r\nl4\nl5\r\n',
      'new\nl1\nl2\nl3\nl4\nl5X\n',
      'new\r\nl1\r\nl2\nl3\r\nl4\nl5X\r\n',
    ],
    ['a line split in two', 'a\nb\nc\r\nd\n', 'a\nb\nc1\nc2\nd\n', 'a\nb\nc1\r\nc2\nd\n'],
    [
      'lines added after a last line without ending',
      'a\r\nb\r\nc\n',
      'a\nb\nc\nd',
      'a\r\nb\r\nc\nd',
    ],
    ['a final line break removed', 'a\r\nb\nc\r\n', 'a\nb\nc', 'a\r\nb\nc'],
    ['a final line break added', 'a\r\nb\r\nc', 'a\nb\nc\n', 'a\r\nb\r\nc\r\n'],
    ['a lone CR kept', 'a\rb\nc\n', 'a\nb\nc\nX', 'a\rb\nc\nX'],
    ['mark and mixed endings together', `${BOM}x\r\ny\nz\n`, 'x\nyy\nz\n', `${BOM}x\r\nyy\nz\n`],
    ['an empty file', '', 'x\ny', 'x\ny'],
    ['everything deleted', 'a\r\nb\n', '', ''],
  ])('%s', (_, disk, edited, written) => {
    expect(restoreLineEnds(disk, edited)).toBe(written);
  });

  it('gives back the disk text when the editor text matches it', () => {
    const disk = `${BOM}one\r\ntwo\nthree\rfour\r\n\nfive`;
    const edited = 'one\ntwo\nthree\nfour\n\nfive';
    expect(restoreLineEnds(disk, edited)).toBe(disk);
    expect(sameAsDisk(disk, edited)).toBe(true);
    expect(sameAsDisk(disk, edited + ' ')).toBe(false);
  });
});

// A small seeded generator, so that a failure can be run again.
function random(seed: number) {
  return () => {
    seed = (seed * 1103515245 + 12345) % 2 ** 31;
    return seed / 2 ** 31;
  };
}

describe('restoreLineEnds on random files and edits', () => {
  const ENDS = ['\n', '\r\n', '\r'];
  const normalised = (text: string) => text.replace(/\r\n|\r/g, '\n');

  it.each([1, 2, 3, 4])('seed %i', (seed) => {
    const next = random(seed);
    const pick = <T>(list: T[]) => list[Math.floor(next() * list.length)];
    for (let round = 0; round < 500; round++) {
      const count = 1 + Math.floor(next() * 8);
      const pieces = Array.from({ length: count }, (_, i) => {
        const end = i < count - 1 || next() < 0.5 ? pick(ENDS) : '';
        return pick(['', 'a', 'b', 'x y']) + end;
      });
      const mark = next() < 0.3 ? BOM : '';
      const disk = mark + pieces.join('');
      // the lines as they read back (a CR and a blank line's LF are one CRLF)
      const lines = disk.slice(mark.length).split(/(\r\n|\r|\n)/);
      const shown = normalised(disk.slice(mark.length));
      expect(restoreLineEnds(disk, shown)).toBe(disk);

      // Lines changed within themselves keep every ending.
      const changed = lines.map((part, i) => (i % 2 === 0 && next() < 0.3 ? part + 'Z' : part));
      expect(restoreLineEnds(disk, normalised(changed.join('')))).toBe(mark + changed.join(''));

      // Lines added and removed anywhere: the text is what the user has, the mark kept.
      const edited = shown.split('\n');
      for (let e = 0; e < 3; e++) {
        const at = Math.floor(next() * (edited.length + 1));
        if (next() < 0.5) edited.splice(at, 0, pick(['new', 'a', '']));
        else if (edited.length > 1) edited.splice(Math.min(at, edited.length - 1), 1);
      }
      const text = edited.join('\n');
      const saved = restoreLineEnds(disk, text);
      expect(normalised(saved.slice(mark.length))).toBe(text);
      expect(saved.startsWith(BOM)).toBe(mark === BOM);
    }
  });
});

it.each([
  ['', 1],
  ['one', 1],
  ['a\nb', 2],
  ['a\n', 2],
  ['a\r\nb\r\n', 3],
])('%j holds %i lines', (text, lines) => {
  expect(countLines(text)).toBe(lines);
});
