import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { createRef } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { ChatMessage, ContentItem } from '../../store/messageContents';
import { ICON_PATHS } from '../shared/iconPaths';
import { MessageList, type MessageListHandle } from './MessageList';
import { MetadataLine } from './MetadataLine';

// Rendering and typing through user events are slow on a loaded machine.
vi.setConfig({ testTimeout: 30_000 });

const openUrl = vi.hoisted(() => vi.fn(async () => undefined));
vi.mock('../../platform/opener', () => ({ openUrl }));
vi.mock('../../services/host', () => ({ isNativeHost: () => true }));

// Counts how often each Markdown text is drawn.
const drawn = vi.hoisted(() => new Map<string, number>());
vi.mock('./markdown', async (importOriginal) => {
  const real = await importOriginal<typeof import('./markdown')>();
  const count = (text: string) => drawn.set(text, (drawn.get(text) ?? 0) + 1);
  return {
    FullMarkdown: (props: { text: string; theme: string }) => {
      count(props.text);
      return real.FullMarkdown(props);
    },
    BreaksMarkdown: (props: { text: string; theme: string }) => {
      count(props.text);
      return real.BreaksMarkdown(props);
    },
  };
});

let nextId = 1;
function message(role: ChatMessage['role'], contents: ContentItem[], extra = {}): ChatMessage {
  return { id: nextId++, role, timestamp: '10:00:00', contents, ...extra };
}
const text = (t: string): ContentItem => ({ type: 'TEXT', text: t });

function list(messages: ChatMessage[], props: Partial<Parameters<typeof MessageList>[0]> = {}) {
  return render(
    <MessageList
      messages={messages}
      isLoading={false}
      theme="dark"
      onDeleteMessage={() => {}}
      {...props}
    />,
  );
}

afterEach(() => {
  drawn.clear();
  openUrl.mockClear();
});

describe('message items', () => {
  it('shows THINK, ACTION, ACTION, TEXT in order, the blocks closed until clicked', () => {
    const { container } = list([
      message('ASSISTANT', [
        { type: 'THINK', text: '<think>pondering <b>deep</b></think>' },
        { type: 'ACTION', text: 'file body', toolName: 'read_file', args: { path: 'a.txt' } },
        { type: 'ACTION', text: '' },
        text('the answer'),
      ]),
    ]);
    const items = container.querySelectorAll('.message-text > *');
    expect([...items].map((el) => el.className)).toEqual([
      'think-block',
      'action-block',
      'action-block',
      'content-item text-item',
    ]);
    expect(container.querySelector('.think-content, .action-block-content')).toBeNull();
    const titles = [...container.querySelectorAll('.action-block-title')];
    expect(titles.map((t) => [t.textContent, t.getAttribute('title')])).toEqual([
      ['read_file(path: "a.txt")', 'read_file'],
      ['工具执行', null],
    ]);

    fireEvent.click(screen.getByText('思考过程'));
    expect(container.querySelector('.think-arrow')).toHaveClass('expanded');
    // the think tags go, other tags stay as text
    expect(container.querySelector('.think-content')!.textContent).toBe('pondering <b>deep</b>');

    fireEvent.click(titles[1]);
    expect(container.querySelectorAll('.action-block-result')[0].textContent).toBe('执行完成');
    fireEvent.click(titles[0]);
    expect(screen.getByText('file body')).toBeInTheDocument();
  });

  it('draws TEXT with GFM and breaks, THINK with breaks only, ERROR literally', () => {
    const table = '| a | b |\n| - | - |\n| 1 | 2 |';
    const { container } = list([
      message('ASSISTANT', [{ type: 'THINK', text: table }, text('one\ntwo\n\n' + table)]),
      message('ERROR', [{ type: 'ERROR', text: '**not bold** `x`' }]),
    ]);
    const answer = container.querySelector('.text-item')!;
    expect(answer.querySelector('br')).not.toBeNull();
    expect(answer.querySelector('table')).not.toBeNull();
    fireEvent.click(screen.getByText('思考过程'));
    const think = container.querySelector('.think-content')!;
    expect(think.querySelector('table')).toBeNull();
    expect(think.textContent).toContain('| a | b |');
    expect(container.querySelector('.message.error .error-text')!.textContent).toBe(
      '**not bold** `x`',
    );
    expect(container.querySelector('.error-item strong, .error-item code')).toBeNull();
  });

  it.each([
    ['dark', 'rgb(40, 44, 52)'],
    ['light', 'rgb(250, 250, 250)'],
  ])(
    'highlights fenced code with a language in the %s theme; other code stays plain',
    (theme, bg) => {
      const md = '```ts\nconst a = 1;\n```\n\n```\nplain\n```\n\nsay `inline`';
      const { container } = list([message('ASSISTANT', [text(md)])], { theme });
      const highlighted = container.querySelector('pre > div')! as HTMLElement;
      expect(highlighted.style.background).toBe(bg);
      expect(highlighted.textContent).toBe('const a = 1;');
      const plain = [...container.querySelectorAll('code')].filter((c) => !highlighted.contains(c));
      expect(plain.map((c) => [c.textContent, c.className])).toEqual([
        ['plain\n', ''],
        ['inline', ''],
      ]);
    },
  );

  it('keeps raw HTML as text and opens only web, mail and phone links', () => {
    const md =
      '<img src=x onerror="window.hit=1"> <script>window.hit=2</script>\n\n' +
      '[web](https://x.y/) [mail](mailto:a@b.c) [rel](/) [js](javascript:alert(1)) [file](file:///etc/passwd)';
    const { container } = list([message('ASSISTANT', [text(md)])]);
    expect(container.querySelector('img, script')).toBeNull();
    expect(container.textContent).toContain('<img src=x onerror="window.hit=1">');

    const links = [...container.querySelectorAll('a')];
    expect(links.map((a) => [a.textContent, a.getAttribute('href')])).toEqual([
      ['web', 'https://x.y/'],
      ['mail', 'mailto:a@b.c'],
      ['rel', null],
      ['js', null],
      ['file', null],
    ]);
    for (const link of links) {
      const click = new MouseEvent('click', { bubbles: true, cancelable: true });
      link.dispatchEvent(click);
      expect(click.defaultPrevented || !link.hasAttribute('href')).toBe(true);
    }
    expect(openUrl.mock.calls).toEqual([['https://x.y/'], ['mailto:a@b.c']]);
  });

  it('copies every non-empty text, one per line, and shows the check for a while', async () => {
    vi.useFakeTimers();
    const writeText = vi.fn(async () => undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    const onDelete = vi.fn();
    const shown = message('ASSISTANT', [
      { type: 'THINK', text: 'why' },
      { type: 'ACTION', text: '', toolName: 't' },
      text('answer'),
    ]);
    list([shown], { onDeleteMessage: onDelete });
    await act(async () => fireEvent.click(screen.getByTitle('复制')));
    expect(writeText).toHaveBeenCalledWith('why\nanswer');
    const iconPath = () => screen.getByTitle('复制').querySelector('path')!.getAttribute('d');
    expect(iconPath()).toBe(ICON_PATHS.check);
    act(() => vi.advanceTimersByTime(1_499));
    expect(iconPath()).toBe(ICON_PATHS.check);
    act(() => vi.advanceTimersByTime(1));
    expect(iconPath()).toBe(ICON_PATHS.copy);
    fireEvent.click(screen.getByTitle('删除'));
    expect(onDelete).toHaveBeenCalledWith(shown.id);
    vi.useRealTimers();
  });
});

describe('answers too costly for Markdown', () => {
  const deep = Array.from({ length: 1000 }, (_, i) => '  '.repeat(i) + '- item ' + i).join('\n');
  const row = (r: number) =>
    '|' + Array.from({ length: 1000 }, (_, c) => ` r${r}c${c} `).join('|') + '|';
  const wide = [
    row(0),
    '|' + '---|'.repeat(1000),
    ...Array.from({ length: 20 }, (_, r) => row(r + 1)),
  ].join('\n');
  const plainText = (root: Element) =>
    [...root.querySelectorAll('.md-plain')].map((e) => e.textContent).join('');

  it('draws a 1,000-deep list and a 1,000-column table as plain text, and copies them whole', async () => {
    const writeText = vi.fn(async () => undefined);
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    const { container } = list([
      // as loaded from the store, and as streamed (its pieces)
      message('ASSISTANT', [text(deep)]),
      message('ASSISTANT', [
        { type: 'TEXT', text: 'intro\n\n' + wide, pieces: ['intro\n\n', wide] },
      ]),
    ]);
    const [stored, streamed] = container.querySelectorAll('.message.assistant');
    // their first chunks; the rest follows in later frames
    expect(plainText(stored)).not.toBe('');
    expect(deep.startsWith(plainText(stored))).toBe(true);
    await waitFor(() => expect(plainText(streamed)).not.toBe(''));
    expect(wide.startsWith(plainText(streamed))).toBe(true);
    expect(container.querySelectorAll('ul, li, table, td').length).toBe(0);
    // what is within the bounds stays Markdown
    expect(streamed.querySelector('p')?.textContent).toBe('intro');
    await act(async () => fireEvent.click(within(stored as HTMLElement).getByTitle('复制')));
    expect(writeText).toHaveBeenCalledWith(deep);
  });
});

describe('MetadataLine', () => {
  it.each([
    [undefined, null],
    [{}, ''],
    [{ elapsedMs: 250 }, '耗时:250ms'],
    [{ modelName: 'glm', totalTokens: 0, elapsedMs: 0 }, '模型:glmToken:0耗时:0ms'],
    [{ modelName: '', totalTokens: 12 }, 'Token:12'],
  ])('%j → %j', (metadata, shown) => {
    const { container } = render(<MetadataLine metadata={metadata} />);
    const line = container.querySelector('.message-metadata');
    expect(line?.textContent ?? null).toBe(shown);
  });
});

describe('MessageList', () => {
  it('shows the empty block, or the loading bubble below the live message', async () => {
    const { container, rerender } = list([]);
    expect(screen.getByText('做你想做的事')).toBeInTheDocument();
    const live = message('ASSISTANT', [text('so far')]);
    rerender(<MessageList messages={[live]} isLoading theme="dark" onDeleteMessage={() => {}} />);
    await screen.findByText('so far');
    expect(container.querySelector('.empty-messages')).toBeNull();
    const bubbles = [...container.querySelectorAll('.chat-messages-content > .message')];
    expect(bubbles.at(-1)).toHaveClass('message', 'assistant', 'loading');
    expect(within(bubbles.at(-1) as HTMLElement).getByText('助手')).toBeInTheDocument();
    expect(bubbles.at(-1)!.querySelectorAll('.loading-indicator > span')).toHaveLength(3);
  });

  it('redraws only the live message, at most once per animation frame', async () => {
    const done = [message('USER', [text('question')]), message('ASSISTANT', [text('old answer')])];
    const onDelete = () => {};
    const ref = createRef<MessageListHandle>();
    const view = (live: ChatMessage) => (
      <MessageList
        ref={ref}
        messages={[...done, live]}
        isLoading
        theme="dark"
        onDeleteMessage={onDelete}
      />
    );
    const first = message('ASSISTANT', [text('a')]);
    const { rerender } = render(view(first));
    let grown = '';
    for (let i = 0; i < 20; i++) {
      grown += 'x';
      rerender(view({ ...first, contents: [text(grown)] }));
    }
    // nothing new is drawn before the next frame, then only the last text
    expect(drawn.get('x'.repeat(20))).toBeUndefined();
    await act(() => new Promise((resolve) => requestAnimationFrame(() => resolve(undefined))));
    await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(drawn.get('x'.repeat(20))).toBe(1);
    expect([...drawn.keys()].filter((k) => /^x+$/.test(k))).toEqual(['x'.repeat(20)]);
    expect(drawn.get('question')).toBe(1);
    expect(drawn.get('old answer')).toBe(1);
    expect(typeof ref.current?.scrollToBottom).toBe('function');
  });

  it('keeps the answer drawn when a tool call is added before it', async () => {
    const nextFrame = () =>
      act(() => new Promise((resolve) => requestAnimationFrame(() => resolve(undefined))));
    const live = message('ASSISTANT', [{ type: 'THINK', text: 't' }, text('answer so far')]);
    const { container, rerender } = list([live]);
    const answer = container.querySelector('.text-item');
    const withCall = {
      ...live,
      contents: [
        { type: 'THINK' as const, text: 't' },
        { type: 'ACTION' as const, text: '', toolName: 'read_file' },
        text('answer so far, and more'),
      ],
    };
    rerender(
      <MessageList messages={[withCall]} isLoading theme="dark" onDeleteMessage={() => {}} />,
    );
    await nextFrame();
    await waitFor(() => expect(container.textContent).toContain('and more'));
    expect(container.querySelector('.text-item')).toBe(answer);
  });

  it('follows its end as it grows until the user scrolls up, and again once back at the end', async () => {
    const observed: (() => void)[] = [];
    vi.stubGlobal(
      'ResizeObserver',
      class {
        constructor(callback: () => void) {
          observed.push(callback);
        }
        observe() {}
        disconnect() {}
      },
    );
    try {
      const { container } = list([message('USER', [text('question')])]);
      const scroller = container.querySelector('.chat-messages') as HTMLElement;
      let height = 1000;
      Object.defineProperty(scroller, 'scrollHeight', { get: () => height });
      Object.defineProperty(scroller, 'clientHeight', { get: () => 300 });
      const grow = (by: number) => {
        height += by;
        observed.forEach((callback) => callback());
      };

      grow(500);
      expect(scroller.scrollTop).toBe(1500);
      // the user scrolls up while the answer grows: left where they are
      fireEvent.wheel(scroller, { deltaY: -100 });
      scroller.scrollTop = 1100;
      fireEvent.scroll(scroller);
      grow(500);
      expect(scroller.scrollTop).toBe(1100);
      // back at the end: followed again
      scroller.scrollTop = 1990;
      fireEvent.scroll(scroller);
      grow(500);
      expect(scroller.scrollTop).toBe(2500);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
