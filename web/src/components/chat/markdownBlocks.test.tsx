import { act, render, waitFor } from '@testing-library/react';
import ReactMarkdown from 'react-markdown';
import { describe, expect, it, vi } from 'vitest';
import { splitMarkdownBlocks } from './markdownBlocks';
import { FullMarkdown, fullSetup } from './markdown';

// Rendering is slow on a loaded machine.
vi.setConfig({ testTimeout: 30_000 });

describe('splitMarkdownBlocks', () => {
  it.each([
    ['one', ['one']],
    ['a\n\nb', ['a\n\n', 'b']],
    [
      '# h\ntext\n\n```ts\nx\n\ny\n```\n\nafter',
      ['# h\ntext\n\n', '```ts\nx\n\ny\n```\n\n', 'after'],
    ],
    // indented lines continue the piece: list items, indented code
    ['- a\n\n  more\n\n      code\n\nend', ['- a\n\n  more\n\n      code\n\n', 'end']],
    // a fence closes only with the same character and at least its length
    ['````\n```\n\nz\n````\n\nq', ['````\n```\n\nz\n````\n\n', 'q']],
    ['~~~\n\n```\n\n~~~\n\nq', ['~~~\n\n```\n\n~~~\n\n', 'q']],
    // an unclosed fence (a streaming answer) holds the rest
    ['t\n\n```js\nlet a;\n\nlet b;', ['t\n\n', '```js\nlet a;\n\nlet b;']],
    ['see [x]\n\n[x]: https://x.y/', ['see [x]\n\n[x]: https://x.y/']],
    ['', ['']],
  ])('%j', (text, blocks) => {
    expect(splitMarkdownBlocks(text)).toEqual(blocks);
    expect(splitMarkdownBlocks(text).join('')).toBe(text);
  });

  // The pieces must draw what the whole draws (but for the line feeds between top-level
  // elements, which show nothing).
  it.each([
    [
      '# T\n\npara one\nline two\n\n| a | b |\n| - | - |\n| 1 | 2 |\n\n```py\nx = 1\n\ny = 2\n```\n\n> quote\n\n1. a\n2. b\n\n   nested\n\ntail `code`',
    ],
    [
      '- [ ] task\n- [x] done\n\n---\n\n<div>raw</div>\n\n*em* **strong** ~~del~~ https://auto.link',
    ],
  ])('draws like the whole text: %j', (text) => {
    const { plugins, components } = fullSetup('dark');
    const whole = render(
      <ReactMarkdown remarkPlugins={plugins} components={components}>
        {text}
      </ReactMarkdown>,
    ).container.innerHTML;
    const pieces = render(<FullMarkdown text={text} theme="dark" />).container.innerHTML;
    const bare = (html: string) => html.replace(/>\n+/g, '>').replace(/\n+</g, '<');
    expect(bare(pieces)).toBe(bare(whole));
  });
});

describe('a growing answer', () => {
  const paragraph = (i: number) => `para ${i} ` + 'word '.repeat(100) + '\n\n';
  const many = Array.from({ length: 60 }, (_, i) => paragraph(i)).join('');
  const paragraphs = (root: HTMLElement) => root.querySelectorAll('p').length;

  // Every reading of the clock says 30 ms more: a frame has time for two pieces.
  function slowClock() {
    let now = 0;
    return vi.spyOn(performance, 'now').mockImplementation(() => (now += 30));
  }

  it('draws a finished text at once, a burst of new pieces over several frames', async () => {
    const clock = slowClock();
    try {
      // as much as the first drawing may hold
      const forty = Array.from({ length: 40 }, (_, i) => paragraph(i)).join('');
      const finished = render(<FullMarkdown text={forty} theme="dark" />);
      expect(paragraphs(finished.container)).toBe(40);
      finished.rerender(<FullMarkdown text={many} theme="dark" />);

      const growing = render(<FullMarkdown text={paragraph(0)} theme="dark" />);
      growing.rerender(<FullMarkdown text={many} theme="dark" />);
      expect(paragraphs(growing.container)).toBe(1);
      await waitFor(() => expect(paragraphs(growing.container)).toBeGreaterThan(1));
      expect(paragraphs(growing.container)).toBeLessThan(60);
      await waitFor(() => expect(paragraphs(growing.container)).toBe(60), { timeout: 20_000 });
      await waitFor(() => expect(paragraphs(finished.container)).toBe(60));
      expect(growing.container.textContent).toBe(finished.container.textContent);
    } finally {
      clock.mockRestore();
    }
  });

  it('counts a frame from its start (one already spent adds one piece) and its pieces', () => {
    // the clock stands still: drawing takes no time
    const clock = vi.spyOn(performance, 'now').mockReturnValue(1_000);
    const frames: FrameRequestCallback[] = [];
    const request = vi
      .spyOn(window, 'requestAnimationFrame')
      .mockImplementation((callback) => frames.push(callback));
    try {
      const view = render(<FullMarkdown pieces={splitMarkdownBlocks(many)} theme="dark" />);
      for (let frame = 1; frame <= 3; frame++) {
        act(() => frames.shift()!(1_000 - 100));
        expect(paragraphs(view.container)).toBe(frame);
      }
      // a fresh frame has time for more, up to a frame's number of pieces or of characters
      act(() => frames.shift()!(1_000));
      expect(paragraphs(view.container)).toBe(3 + Math.floor(16_000 / 510));
      act(() => frames.shift()!(1_000));
      expect(paragraphs(view.container)).toBe(60);
    } finally {
      request.mockRestore();
      clock.mockRestore();
    }
  });

  it('draws a streaming answer in frames from the start, and its finished text in place', async () => {
    const pieces = splitMarkdownBlocks(many);
    const view = render(<FullMarkdown pieces={pieces} theme="dark" />);
    expect(paragraphs(view.container)).toBe(0);
    await waitFor(() => expect(paragraphs(view.container)).toBe(60), { timeout: 20_000 });
    const first = view.container.querySelector('p');
    view.rerender(<FullMarkdown text={many.trim()} theme="dark" />);
    expect(paragraphs(view.container)).toBe(60);
    // the same drawing, not a new one
    expect(view.container.querySelector('p')).toBe(first);
  });
});
