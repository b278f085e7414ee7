import { describe, expect, it } from 'vitest';
import type { ContentItem } from '../../store/messageContents';
import type { StreamFrame } from '../../types/backend';
import { splitMarkdownBlocks } from './markdownBlocks';
import {
  EMPTY_BUFFERS,
  applyContentFrame,
  buildItems,
  buildLiveItems,
  frameKind,
  shownItems,
  type StreamBuffers,
} from './streamBuffers';
import { stripThinkTags } from './ThinkBlock';

// Runs frames through the reducer; the answer is the items and which frames counted.
function run(frames: StreamFrame[]): { items: ContentItem[]; accepted: boolean[] } {
  let buffers: StreamBuffers = EMPTY_BUFFERS;
  const accepted: boolean[] = [];
  for (const frame of frames) {
    const next = applyContentFrame(buffers, frame);
    accepted.push(next !== null);
    if (next) buffers = next;
  }
  return { items: buildItems(buffers), accepted };
}

describe('frames into items', () => {
  it.each<[string, StreamFrame[], ContentItem[], boolean[]]>([
    [
      'every kind, built in the fixed order',
      [
        { type: 'TEXT', text: '答' },
        { type: 'think', text: ' 想 ' },
        { type: 'ACTION', toolName: 'read_file', args: { path: 'a.txt' }, text: '读' },
        { type: 'ACTION', text: '取' },
        { type: 'REASON', text: '案' },
      ],
      [
        { type: 'THINK', text: '想' },
        { type: 'ACTION', text: '读取', toolName: 'read_file', args: { path: 'a.txt' } },
        { type: 'TEXT', text: '答案' },
      ],
      [true, true, true, true, true],
    ],
    [
      'a COMMAND ends with a line feed inside the answer',
      [
        { type: 'COMMAND', text: 'ls' },
        { type: 'TEXT', text: 'done' },
      ],
      [{ type: 'TEXT', text: 'ls\ndone' }],
      [true, true],
    ],
    [
      'an unnamed ACTION before any call starts one without a name',
      [{ type: 'ACTION', text: '结果' }],
      [{ type: 'ACTION', text: '结果' }],
      [true],
    ],
    [
      'a named ACTION without text still opens a call',
      [
        { type: 'ACTION', toolName: 'list', args: ['a', 1] },
        { type: 'ACTION', toolName: 'grep' },
        { type: 'ACTION', text: 'hit' },
      ],
      [
        { type: 'ACTION', text: '', toolName: 'list', args: ['a', 1] },
        { type: 'ACTION', text: 'hit', toolName: 'grep' },
      ],
      [true, true, true],
    ],
    [
      'chunks that clean to nothing, unknown types and missing text count for nothing',
      [
        { type: 'TEXT', text: '<br/>' },
        { type: 'TEXT' },
        { type: 'THINK', text: '<p></p>' },
        { type: 'ACTION', text: '' },
        { type: 'PLAN', text: 'x' },
        { type: 'TEXT', text: 'a' },
      ],
      [{ type: 'TEXT', text: 'a' }],
      [false, false, false, false, false, true],
    ],
    [
      'markup split across chunks is cleaned as a whole; code stays as sent',
      [
        { type: 'TEXT', text: 'x<di' },
        { type: 'TEXT', text: 'v></div>y `<br/>`' },
        { type: 'TEXT', text: '\n```\n<App />\n' },
        { type: 'TEXT', text: '```' },
      ],
      [{ type: 'TEXT', text: 'xy `<br/>`\n```\n<App />\n```' }],
      [true, true, true, true],
    ],
    [
      'blank parts are left out',
      [
        { type: 'THINK', text: '  \n' },
        { type: 'ACTION', text: '   ' },
        { type: 'TEXT', text: '\n' },
      ],
      [],
      [true, true, true],
    ],
  ])('%s', (_, frames, items, accepted) => {
    const result = run(frames);
    expect(result.items).toEqual(items);
    expect(result.accepted).toEqual(accepted);
  });

  it('leaves earlier buffers unchanged, so a finished message keeps its objects', () => {
    const first = applyContentFrame(EMPTY_BUFFERS, { type: 'ACTION', toolName: 't', text: 'a' })!;
    const second = applyContentFrame(first, { type: 'ACTION', text: 'b' })!;
    expect(buildItems(first)[0].text).toBe('a');
    expect(buildItems(second)[0].text).toBe('ab');
    expect(EMPTY_BUFFERS.toolCalls).toEqual([]);
  });
});

describe('the answer while it streams', () => {
  it('keeps the item of a tool call that did not change, so its block is not drawn again', () => {
    let buffers = applyContentFrame(EMPTY_BUFFERS, { type: 'ACTION', toolName: 'a', text: 'r' })!;
    buffers = applyContentFrame(buffers, { type: 'ACTION', toolName: 'b' })!;
    const before = buildLiveItems(buffers);
    const after = buildLiveItems(applyContentFrame(buffers, { type: 'TEXT', text: 'x' })!);
    expect(after[0]).toBe(before[0]);
    expect(after[1]).toBe(before[1]);
    // a call that grew gets a new item
    const grown = buildLiveItems(applyContentFrame(buffers, { type: 'ACTION', text: 'y' })!);
    expect(grown[0]).toBe(before[0]);
    expect(grown[1]).toEqual({ type: 'ACTION', text: 'y', toolName: 'b' });
  });

  // The pieces drawn while streaming must be the pieces of the finished text, whatever the
  // chunking (the last one may still carry white space the finished text trims).
  it.each([
    [
      'headings, lists, fences with blank lines, tags',
      '\n\n  intro<br/>\n\n# T\n\npara\nline\n\n- a\n\n  more\n\n```ts\nx\n\n<div></div>\n```\n\n' +
        '> q<span\n\nclass="a"></span>\n\n\n\n1. a\n\n~~~\n\n~~~\nafter `x\n\n<br/>` end\n\n',
    ],
    ['a definition keeps the text whole', 'see [x]\n\nmore\n\n[x]: https://x.y/\n\nend'],
    [
      'long lines settle in their middle',
      'x'.repeat(700) +
        ' `c` <b></b> w\n\nnext ' +
        'y '.repeat(400) +
        '\n\n```\n' +
        'z'.repeat(800) +
        '\n```\n\n' +
        'q '.repeat(300) +
        '\n\n[d]: https://x.y/',
    ],
  ])('%s', (_, whole) => {
    for (let size = 1; size <= 9; size += 2) {
      let buffers: StreamBuffers = EMPTY_BUFFERS;
      for (let at = 0; at < whole.length; at += size) {
        buffers =
          applyContentFrame(buffers, { type: 'TEXT', text: whole.slice(at, at + size) }) ?? buffers;
        const live = buildLiveItems(buffers).at(-1);
        if (!live) continue;
        const text = buildItems(buffers).at(-1)!.text;
        const pieces = live.pieces!;
        const expected = splitMarkdownBlocks(text);
        expect(pieces.slice(0, -1)).toEqual(expected.slice(0, -1));
        expect(pieces.at(-1)!.trimEnd()).toBe(expected.at(-1));
        expect(live.text).toBe(text);
      }
    }
  });

  it('grows the reasoning as pieces without its think tags, its text whole', () => {
    const whole = '<think>\nplan <b>a</b>\n\n- one\n\n```\n<thinking>x\n```\n\n</think>done';
    for (let size = 1; size <= 7; size += 3) {
      let buffers: StreamBuffers = EMPTY_BUFFERS;
      for (let at = 0; at < whole.length; at += size) {
        buffers =
          applyContentFrame(buffers, { type: 'THINK', text: whole.slice(at, at + size) }) ??
          buffers;
        const live = buildLiveItems(buffers)[0];
        const text = buildItems(buffers)[0].text;
        expect(live.type).toBe('THINK');
        expect(live.pieces!.join('').trim()).toBe(stripThinkTags(text).trim());
        expect(live.text).toBe(text);
      }
    }
  });

  it('puts the answer in no item until it has more than white space', () => {
    const blank = applyContentFrame(EMPTY_BUFFERS, { type: 'TEXT', text: ' \n\n \n' })!;
    expect(buildLiveItems(blank)).toEqual([]);
    const started = applyContentFrame(blank, { type: 'TEXT', text: 'x' })!;
    expect(buildLiveItems(started).map((i) => i.pieces)).toEqual([['x']]);
  });
});

describe('the finished answer as shown', () => {
  it('draws its text from pieces, as while streaming; the stored items stay as they are', () => {
    const items: ContentItem[] = [
      { type: 'THINK', text: 'a\n\nb' },
      { type: 'TEXT', text: '# T\n\npara\n\n- x' },
    ];
    const shown = shownItems(items);
    expect(shown[0]).toBe(items[0]);
    expect(shown[1]).toEqual({ ...items[1], pieces: ['# T\n\n', 'para\n\n', '- x'] });
    expect(items[1].pieces).toBeUndefined();
  });
});

describe('which frames count', () => {
  it.each<[StreamFrame, string | null, string]>([
    [{ type: 'done', sessionId: 'other' }, '5', 'done'],
    [{ type: 'error', sessionId: 'other' }, '5', 'error'],
    [{ type: 'DONE' }, '5', 'content'],
    [{ type: 'TEXT' }, '5', 'content'],
    [{ type: 'TEXT', sessionId: '5' }, '5', 'content'],
    [{ type: 'TEXT', sessionId: '6' }, '5', 'foreign'],
    [{ type: 'TEXT', sessionId: '' }, '5', 'content'],
    [{ type: 'TEXT', sessionId: '6' }, null, 'foreign'],
  ])('%j while %s runs: %s', (frame, running, kind) => {
    expect(frameKind(frame, running)).toBe(kind);
  });
});
