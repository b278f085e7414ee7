// Markdown answers whose cost grows faster than their size, or that are simply huge: what a
// model (or a tool's output) can send. Each ends with its own last line, which shows once the
// answer is drawn.

const lines = (n, line) => Array.from({ length: n }, (_, i) => line(i)).join('\n');
const row = (cols, r) =>
  '|' + Array.from({ length: cols }, (_, c) => ` r${r}c${c} `).join('|') + '|';
const table = (cols, rows) =>
  [
    row(cols, 0),
    '|' + '---|'.repeat(cols),
    ...Array.from({ length: rows }, (_, r) => row(cols, r + 1)),
  ].join('\n');
const CODE_LINE = (i) => `const step${i} = [${i}, "s"].map((x) => x * 2); // 注释 ${i}`;

export const SHAPES = {
  'list 1000 deep': () => lines(1000, (i) => '  '.repeat(i) + '- item ' + i),
  'list 300 deep': () => lines(300, (i) => '  '.repeat(i) + '- item ' + i),
  'table 1000 x 20': () => table(1000, 20),
  'quotes 1000 deep': () => lines(1000, (i) => '> '.repeat(i + 1) + 'q' + i),
  'quotes 5000 on a line': () => '> '.repeat(5000) + 'x',
  'emphasis 5000 deep': () => '*_'.repeat(5000) + 'x' + '_*'.repeat(5000),
  'links 5000 deep': () => '['.repeat(5000) + 'x' + '](u)'.repeat(5000),
  'stars 20000 open': () => '*a '.repeat(20000),
  'items 20000': () => lines(20000, (i) => '- item ' + i),
  'rows 10000': () => table(3, 10000),
  'line of 1 MB': () => 'word '.repeat(200000),
  'word of 1 MB': () => 'x'.repeat(1000000),
  'code 5000 lines': () => '```ts\n' + lines(5000, CODE_LINE) + '\n```',
  'html 20000 tags': () => '<div><span>'.repeat(20000) + 'x',
  'refs 5000': () =>
    lines(5000, (i) => `[r${i}]`).replace(/\n/g, ' ') +
    '\n\n' +
    lines(5000, (i) => `[r${i}]: https://example.com/${i}`),
  'paragraphs 2 MB': () =>
    lines(20000, (i) => `段落 ${i} ` + 'words to fill a line '.repeat(4) + '\n'),
};

// Near the bounds of one piece (web/src/components/chat/markdownBounds.ts), one piece each: the
// nested ones just within, the others about twice past them, so a build without the bounds tells
// what a piece at the edge of Markdown costs.
export const EDGE = {
  'list 24 deep': () => lines(24, (i) => '  '.repeat(i) + '- item ' + i),
  'quotes 24 deep': () => lines(24, (i) => '> '.repeat(i + 1) + 'q' + i),
  'table 64 x 40': () => table(64, 40),
  'table 8 x 340': () => table(8, 340),
  'items 590': () => lines(590, (i) => '- item ' + i + ' of the list'),
  'bold items 590': () => lines(590, (i) => `- **name${i}**: \`code${i}\` and text`),
  'lines 590': () => lines(590, (i) => `第 ${i} 行 some words on the line`),
  'paragraph 24 KB': () => 'word '.repeat(4700),
  'emphasis 1500': () => '*_'.repeat(375) + 'x' + '_*'.repeat(375),
  'links 1500': () => '['.repeat(750) + 'x' + '](u)'.repeat(750),
  'stars 1500 open': () => '*a '.repeat(1500),
  'code 24 KB': () => '```ts\n' + lines(380, CODE_LINE) + '\n```',
};

export const LAST_LINE = 'END-OF-ANSWER';

// The answer in `frames` frames of about equal size, then "done".
export function shapeFrames(markdown, frames) {
  const text = markdown + '\n\n' + LAST_LINE;
  const size = Math.ceil(text.length / frames);
  const out = [];
  for (let at = 0; at < text.length; at += size)
    out.push({ type: 'TEXT', text: text.slice(at, at + size) });
  out.push({ type: 'done', modelName: 'bench', totalTokens: 1, elapsedMs: 1 }, '[DONE]');
  return out;
}
