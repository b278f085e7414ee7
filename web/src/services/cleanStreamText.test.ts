import { expect, it } from 'vitest';
import { cleanStreamText } from './cleanStreamText';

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
