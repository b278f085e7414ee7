import { expect, it } from 'vitest';
import type { ContextTag, InputAttachment } from '../../types/chat';
import { assembleInput, requestAttachments, titleFromText } from './sendInput';

it.each([
  ['  你好  ', '你好'],
  ['12345678901234567890', '12345678901234567890'],
  ['123456789012345678901', '12345678901234567890...'],
  ['  一二三四五六七八九十一二三四五六七八九十多  ', '一二三四五六七八九十一二三四五六七八九十...'],
  ['\n\t', ''],
])('titles %j as %j', (text, title) => {
  expect(titleFromText(text)).toBe(title);
});

const tag = (name: string): ContextTag => ({
  id: '/w/' + name,
  type: 'file',
  name,
  path: '/w/' + name,
});
const file = (name: string, content: string): InputAttachment => ({
  id: 'file-' + name,
  name,
  type: 'text',
  content,
});
const image: InputAttachment = {
  id: 'img-1',
  name: 'shot.png',
  type: 'image',
  content: 'data:image/png;base64,AAAA',
};

it.each<[string, ContextTag[], InputAttachment[], string]>([
  ['plain text stays as typed', [], [], '  hi  '],
  ['references in brackets first', [tag('a'), tag('b')], [], '[a] [b]\n\n  hi  '],
  ['an image adds no block', [], [image], '  hi  '],
  [
    'file blocks before the references',
    [tag('a'), tag('b')],
    [file('x.ts', 'const x = 1;'), image],
    '--- 文件: x.ts ---\nconst x = 1;\n---\n\n[a] [b]\n\n  hi  ',
  ],
  [
    'two files, two blocks',
    [],
    [file('1.md', '一'), file('2.md', '二')],
    '--- 文件: 1.md ---\n一\n---\n\n--- 文件: 2.md ---\n二\n---\n\n  hi  ',
  ],
])('input: %s', (_, contexts, attachments, expected) => {
  expect(assembleInput('  hi  ', contexts, attachments)).toBe(expected);
});

it('sends every attachment, files and images alike, and none when there are none', () => {
  expect(requestAttachments([])).toBeUndefined();
  expect(requestAttachments([file('x.ts', 'x'), image])).toEqual([
    { type: 'file', name: 'x.ts', data: 'x', mimeType: 'text/plain' },
    { type: 'image', name: 'shot.png', data: 'AAAA', mimeType: 'image/png' },
  ]);
});
