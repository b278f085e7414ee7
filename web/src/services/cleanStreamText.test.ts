import { expect, it } from 'vitest';
import {
  EMPTY_STREAM_TEXT,
  appendStreamText,
  cleanStreamText,
  streamTextClean,
  streamTextOf,
} from './cleanStreamText';

it.each([
  ['a<br/>b', 'ab'],
  ['x<p class=q></p>y', 'xy'],
  ['<b>bold</b>', '<b>bold</b>'],
  ['<P></p>', '<P></p>'],
  ['a<img src="x" />b', 'ab'],
  ['one\n\n\n\ntwo\n\n\nthree\n\nfour', 'one\n\ntwo\n\nthree\n\nfour'],
  ['1 < 2 and 3 > 2', '1 < 2 and 3 > 2'],
  ['<h1></h1>', ''],
])('cleans %j', (text, expected) => {
  expect(cleanStreamText(text)).toBe(expected);
});

// Code is what the model meant, markup included.
it.each([
  ['inline code', 'use `<div></div>` and `<br/>`<br/>', 'use `<div></div>` and `<br/>`'],
  ['double backticks', 'x ``a`<App />`b`` y<i></i>', 'x ``a`<App />`b`` y'],
  ['unmatched backtick', 'a ` b<br/>c', 'a ` bc'],
  ['no span across a blank line', 'a `x\n\n<br/>y`', 'a `x\n\ny`'],
  [
    'fenced block',
    'see<br/>\n```tsx\nconst a = <App />;\n<div></div>\n\n\n\nend\n```\nafter<br/>',
    'see\n```tsx\nconst a = <App />;\n<div></div>\n\n\n\nend\n```\nafter',
  ],
  ['tilde fence', '~~~\n<br/>\n~~~\n<br/>', '~~~\n<br/>\n~~~\n'],
  ['unclosed fence holds to the end', 'a<br/>\n```\n<br/>', 'a\n```\n<br/>'],
  ['shorter fence does not close', '````\n```\n<br/>\n````\n<b></b>', '````\n```\n<br/>\n````\n'],
  ['indented four spaces is no fence', '    ```\n<br/>', '    ```\n'],
])('keeps code as sent: %s', (_, text, expected) => {
  expect(cleanStreamText(text)).toBe(expected);
});

it('cleans a streamed text chunk by chunk exactly as it cleans the whole', () => {
  const whole =
    'intro<br/>\n```html\n<div></div>\n```\nmid `<br/>` and<p></p>\n\n\n\n~~~\n<App />\n~~~\ntail<br/>' +
    // Paragraphs settle, except where a tag or a blank run reaches across the blank line.
    '\n\npara one<br/>\n\npara <span\n\nclass="a"></span>two\n\n\n\n\nend `x\n\n<br/>` z\n \nlast' +
    // Lines of one paragraph settle one by one, but not inside a code span or a tag.
    '\n- a `x\n- <br/>` b<br/>\n- c <i\nclass="q"></i>d\n- ``e`\n`<br/>`` f<b></b>\n\n```\nx\n<br/>\n```\n';
  // Every split, including splits inside fences, tags and backtick runs.
  for (let size = 1; size <= 7; size++) {
    let text = EMPTY_STREAM_TEXT;
    for (let at = 0; at < whole.length; at += size) {
      text = appendStreamText(text, whole.slice(at, at + size));
    }
    expect(text.settled + text.tail.length).toBe(whole.length);
    expect(streamTextClean(text)).toBe(cleanStreamText(whole));
  }
  expect(streamTextOf(whole).settled).toBeGreaterThan(whole.indexOf('~~~\ntail'));
});

it('settles a long list, table, code block or line bit by bit as it streams', () => {
  const lines = (n: number, line: (i: number) => string) =>
    Array.from({ length: n }, (_, i) => line(i)).join('\n');
  for (const whole of [
    lines(300, (i) => '  '.repeat(i % 40) + '- item `' + i + '`<br/>'),
    lines(300, (i) => `| ${i} | <i></i>x |`),
    '```ts\n' + lines(300, (i) => `const a${i} = <div></div>;`) + '\n```\nafter<br/>',
    // one long line, in prose and in code, with tags, code spans and fence-like runs in it
    'x'.repeat(600) + ' `a <b></b>` <i></i> '.repeat(200) + '<span\nclass="q"></span>',
    '```\n' + ' ``` <br/> '.repeat(300) + '\n```\n' + '<p></p>'.repeat(200),
  ]) {
    let text = EMPTY_STREAM_TEXT;
    let longest = 0;
    for (let at = 0; at < whole.length; at += 37) {
      text = appendStreamText(text, whole.slice(at, at + 37));
      longest = Math.max(longest, text.tail.length);
    }
    expect(streamTextClean(text)).toBe(cleanStreamText(whole));
    // what is cleaned again at each chunk: about a line, or the end of a long one (a line of
    // nothing but tags never settles), never the whole
    expect(longest).toBeLessThan(whole.length / 3);
  }
});
