import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { spyConsole } from '../../test/fakeBridge';
import { fakeNativeHost, removeNativeHost } from '../../test/fakeNativeHost';
import type { FileNode } from '../../types/fileTree';
import type { Provider } from '../../types/settings';
import { ChatInput, type ChatInputProps } from './ChatInput';
import { LARGE_PASTE_CHARS } from './attachments';

// Typing through user events is slow on a loaded machine.
vi.setConfig({ testTimeout: 30_000 });

const commands = [
  { name: 'review', description: '审查代码' },
  { name: 'init', description: '初始化项目' },
  { name: 'compact', description: 'shrink the context: reduce' },
];

const file = (path: string): FileNode => ({
  name: path.slice(path.lastIndexOf('/') + 1),
  path,
  is_dir: false,
  children: null,
});
const tree: FileNode[] = [
  {
    name: 'src',
    path: '/w/src',
    is_dir: true,
    children: [file('/w/src/main.ts'), file('/w/src/locked.ts')],
  },
  file('/w/README.md'),
];

let fetchMock: ReturnType<typeof vi.fn>;
let invoke: ReturnType<typeof fakeNativeHost>;

beforeEach(() => {
  spyConsole();
  fetchMock = vi.fn(async () => new Response(JSON.stringify({ data: commands })));
  vi.stubGlobal('fetch', fetchMock);
  invoke = fakeNativeHost({
    list_directory_tree: () => tree,
    read_file: ({ path }) => {
      if (String(path).includes('locked')) throw '读取文件失败: Permission denied (os error 13)';
      return 'content of ' + path;
    },
  });
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  removeNativeHost();
});

function setup(props: Partial<ChatInputProps> = {}) {
  const onSend = vi.fn();
  const user = userEvent.setup({ delay: null });
  render(<ChatInput onSend={onSend} {...props} />);
  const box = screen.getByRole('textbox') as HTMLTextAreaElement;
  return { onSend, user, box };
}

const itemNames = () =>
  [...document.querySelectorAll('.autocomplete-item .autocomplete-name')].map((n) => n.textContent);

describe('ChatInput keys', () => {
  it('Enter sends the text as typed, Shift+Enter breaks the line, blanks are not sent', async () => {
    const { onSend, user, box } = setup();
    await user.type(box, '   {Enter}');
    await user.click(document.querySelector('.send-button')!);
    expect(onSend).not.toHaveBeenCalled();
    await user.clear(box);
    await user.type(box, ' two{Shift>}{Enter}{/Shift}lines {Enter}');
    expect(onSend).toHaveBeenCalledTimes(1);
    expect(onSend.mock.calls[0][0]).toBe(' two\nlines ');
    expect(onSend.mock.calls[0][1]).toEqual({
      model: '',
      modelName: '',
      agent: 'default',
      contexts: [],
      attachments: [],
    });
    expect(box.value).toBe('');
  });

  it.each([['see https://x.y/'], ['mail me@example.com'], ['C#'], ['a/b']])(
    '%j opens no list and Enter sends it',
    async (typed) => {
      const { onSend, user, box } = setup({ workspacePath: '/w' });
      await user.type(box, typed);
      expect(document.querySelector('.autocomplete-dropdown')).toBeNull();
      await user.keyboard('{Enter}');
      expect(onSend).toHaveBeenCalledWith(typed, expect.anything());
    },
  );

  it('an Enter that commits a composition neither sends nor applies an item', async () => {
    const { onSend, user, box } = setup();
    await user.type(box, '@');
    expect(itemNames()).toEqual(['助手', '探索', '架构师', '终端']);
    fireEvent.compositionStart(box);
    fireEvent.keyDown(box, { key: 'Enter', keyCode: 229 });
    fireEvent.keyDown(box, { key: 'Enter', isComposing: true });
    fireEvent.compositionEnd(box);
    // WebKit may deliver the committing Enter just after compositionend
    fireEvent.keyDown(box, { key: 'Enter' });
    expect(onSend).not.toHaveBeenCalled();
    expect(box.value).toBe('@');
    await act(() => new Promise((resolve) => setTimeout(resolve, 5)));
    fireEvent.keyDown(box, { key: 'Enter' });
    expect(box.value).toBe('@助手 ');
  });
});

describe('ChatInput triggers', () => {
  it('lists the slash commands after the fetch, narrows them, closes at a blank', async () => {
    const { onSend, user, box } = setup({ backendPort: 4999 });
    await user.type(box, '/');
    await waitFor(() => expect(itemNames()).toEqual(['/review', '/init', '/compact']));
    expect(fetchMock).toHaveBeenCalledWith('http://localhost:4999/chat/commands');
    expect(screen.getByText('命令')).toBeInTheDocument();
    await user.type(box, 're');
    expect(itemNames()).toEqual(['/review', '/compact']);
    await user.keyboard('{ArrowDown}{ArrowDown}{Tab}');
    expect(box.value).toBe('/review');
    expect(box.selectionStart).toBe('/review'.length);
    await user.type(box, ' ');
    expect(document.querySelector('.autocomplete-dropdown')).toBeNull();
    expect(fetchMock).toHaveBeenCalledTimes(1);
    await user.keyboard('{Enter}');
    expect(onSend).toHaveBeenCalledWith('/review ', expect.anything());
  });

  it('asks for the commands again after a failed fetch; an empty list lets Enter send', async () => {
    fetchMock.mockImplementation(async () => new Response('', { status: 500 }));
    const { onSend, user, box } = setup();
    await user.type(box, '/');
    await waitFor(() => expect(fetchMock).toHaveBeenCalledTimes(1));
    await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
    await user.type(box, 'x');
    await waitFor(() => expect(fetchMock).toHaveBeenCalledTimes(2));
    expect(document.querySelector('.autocomplete-dropdown')).toBeNull();
    await user.keyboard('{Enter}');
    expect(onSend).toHaveBeenCalledWith('/x', expect.anything());
    fetchMock.mockImplementation(async () => new Response(JSON.stringify(commands)));
    await user.type(box, '/');
    await waitFor(() => expect(itemNames()).toHaveLength(3));
    await user.type(box, 'i');
    expect(fetchMock).toHaveBeenCalledTimes(3);
  });

  it('"@" picks an agent that stays chosen after the send', async () => {
    const { onSend, user, box } = setup();
    await user.type(box, 'ask @架');
    expect(itemNames()).toEqual(['架构师']);
    expect(screen.getByText('选择智能体')).toBeInTheDocument();
    await user.keyboard('{Enter}');
    expect(box.value).toBe('ask @架构师 ');
    await user.type(box, 'plan it{Enter}');
    await user.type(box, 'again{Enter}');
    expect(onSend.mock.calls.map(([t, o]) => [t, o.agent])).toEqual([
      ['ask @架构师 plan it', 'architect'],
      ['again', 'architect'],
    ]);
  });

  it('"#" lists workspace files (never folders); a readable file attaches, another becomes a tag', async () => {
    const { onSend, user, box } = setup({ workspacePath: '/w' });
    await user.type(box, '#');
    await waitFor(() => expect(itemNames()).toEqual(['main.ts', 'locked.ts', 'README.md']));
    expect(invoke).toHaveBeenCalledWith('list_directory_tree', { path: '/w', maxDepth: 4 });
    await user.type(box, 'MAI');
    expect(itemNames()).toEqual(['main.ts']);
    await user.click(screen.getByText('main.ts'));
    expect(box.value).toBe('#main.ts ');
    await user.type(box, '#lock{Enter}');
    await waitFor(() => expect(document.querySelector('.context-tag')).not.toBeNull());
    expect(screen.getByText('main.ts', { selector: '.attachment-name' })).toBeInTheDocument();
    await user.type(box, 'go{Enter}');
    const [sent, options] = onSend.mock.calls[0];
    expect(sent).toBe('#main.ts #locked.ts go');
    expect(options.attachments).toEqual([
      {
        id: '/w/src/main.ts',
        name: 'main.ts',
        type: 'text',
        content: 'content of /w/src/main.ts',
        path: '/w/src/main.ts',
      },
    ]);
    expect(options.contexts).toEqual([
      { id: '/w/src/locked.ts', type: 'file', name: 'locked.ts', path: '/w/src/locked.ts' },
    ]);
    expect(document.querySelector('.context-tag, .attachment-item')).toBeNull();
    expect(invoke.mock.calls.filter(([c]) => c === 'list_directory_tree')).toHaveLength(1);
  });

  it('shows no file list without a workspace', async () => {
    const { user, box } = setup();
    await user.type(box, '#');
    expect(document.querySelector('.autocomplete-dropdown')).toBeNull();
    expect(invoke).not.toHaveBeenCalledWith('list_directory_tree', expect.anything());
  });

  it('removing a tag drops it and its "#name" references from the text', async () => {
    const { user, box } = setup({ workspacePath: '/w' });
    await user.type(box, '#lock');
    await waitFor(() => expect(itemNames()).toEqual(['locked.ts']));
    await user.keyboard('{Enter}');
    await user.type(box, 'and #locked.tsx too');
    await waitFor(() => expect(document.querySelector('.context-tag')).not.toBeNull());
    await user.click(screen.getByTitle('移除'));
    expect(document.querySelector('.context-tag')).toBeNull();
    expect(box.value).toBe('and #locked.tsx too');
  });
});

describe('ChatInput models', () => {
  const providers: Provider[] = [
    {
      id: 'p1',
      type: 'deepseek',
      name: 'DS',
      apiUrl: 'u',
      apiKey: 'k',
      model: 'deepseek-reasoner',
      enabled: true,
      availableModels: [{ id: 'deepseek-chat' }, { id: 'deepseek-reasoner' }],
    },
    {
      id: 'p2',
      type: 'custom',
      name: 'Mine',
      apiUrl: 'v',
      apiKey: '',
      model: 'local',
      enabled: true,
    },
  ];

  it('preselects the active provider, picks from the list and sends the choice', async () => {
    const onModelChange = vi.fn();
    const { onSend, user, box } = setup({ providers, activeProviderId: 'p1', onModelChange });
    expect(box.placeholder).toBe('DeepSeek Reasoner');
    await user.click(screen.getByText('DeepSeek Reasoner', { selector: '.model-picker-btn span' }));
    const entries = [...document.querySelectorAll('.model-picker-item')].map((e) => e.textContent);
    expect(entries).toEqual(['DeepSeek ChatDS', 'DeepSeek ReasonerDS✓', 'localMine']);
    await user.click(screen.getByText('local'));
    expect(onModelChange).toHaveBeenCalledWith('p2');
    expect(document.querySelector('.model-picker-dropdown')).toBeNull();
    await user.type(box, 'hi{Enter}');
    expect(onSend.mock.calls[0][1]).toMatchObject({ model: 'p2', modelName: 'local' });
  });

  it('shows "选择模型" and "暂无可用模型" without providers', async () => {
    const { user } = setup();
    await user.click(screen.getByText('选择模型'));
    expect(screen.getByText('暂无可用模型')).toBeInTheDocument();
    await user.click(document.body);
    expect(screen.queryByText('暂无可用模型')).toBeNull();
  });
});

describe('ChatInput attachments and extras', () => {
  it('attaches a pasted image as pasted-image.png; plain text pastes as text', async () => {
    const { onSend, user, box } = setup();
    const image = new File([new Uint8Array([137, 80, 78, 71])], '', { type: 'image/png' });
    fireEvent.paste(box, {
      clipboardData: {
        items: [{ kind: 'file', type: 'image/png', getAsFile: () => image }],
        files: [image],
      },
    });
    await waitFor(() => expect(document.querySelector('.attachment-thumb')).not.toBeNull());
    expect(screen.getByText('pasted-image.png')).toBeInTheDocument();
    await user.click(box);
    await user.paste('pasted words');
    expect(box.value).toBe('pasted words');
    await user.keyboard('{Enter}');
    const [attachment] = onSend.mock.calls[0][1].attachments;
    expect(attachment).toMatchObject({ name: 'pasted-image.png', type: 'image' });
    expect(attachment.content).toBe('data:image/png;base64,iVBORw==');
  });

  it('attaches a paste too long for the text box as pasted-text.txt', async () => {
    const { onSend, user, box } = setup();
    const long = 'log line /a #b @c\n'.repeat(2_000);
    expect(long.length).toBeGreaterThan(LARGE_PASTE_CHARS);
    await user.click(box);
    await user.paste(long);
    expect(box.value).toBe('');
    expect(screen.getByText('pasted-text.txt')).toBeInTheDocument();
    // at the limit it still goes into the box
    const fits = 'x'.repeat(LARGE_PASTE_CHARS);
    await user.paste(fits);
    expect(box.value).toBe(fits);
    await user.clear(box);
    await user.type(box, '看看这个日志{Enter}');
    const [text, sent] = onSend.mock.calls[0];
    expect(text).toBe('看看这个日志');
    expect(sent.attachments).toEqual([
      expect.objectContaining({ name: 'pasted-text.txt', type: 'text', content: long }),
    ]);
  });

  it('attaches a picked file once however often it is picked', async () => {
    invoke = fakeNativeHost({
      'plugin:dialog|open': () => ['/w/notes.txt'],
      read_file: () => 'notes',
    });
    const { user } = setup();
    await user.click(screen.getByTitle('添加附件'));
    await waitFor(() => expect(screen.getByText('notes.txt')).toBeInTheDocument());
    await user.click(screen.getByTitle('添加附件'));
    await act(() => new Promise((resolve) => setTimeout(resolve, 10)));
    expect(document.querySelectorAll('.attachment-item')).toHaveLength(1);
  });

  it('shows stop while loading, the active file, the start-work menu and no voice button', async () => {
    const onStop = vi.fn();
    const onOpenFolder = vi.fn();
    const { user } = setup({
      isLoading: true,
      onStop,
      activeFileName: 'main.ts',
      showStartWork: true,
      onOpenFolder,
    });
    await user.click(screen.getByTitle('停止生成'));
    expect(onStop).toHaveBeenCalled();
    expect(document.querySelector('.input-active-file')!.textContent).toBe('main.ts');
    expect(screen.queryByTitle('按住说话')).toBeNull();
    await user.click(screen.getByText('进入项目工作'));
    await user.click(screen.getByText('打开项目'));
    expect(onOpenFolder).toHaveBeenCalledTimes(1);
    expect(screen.queryByText('新建项目')).toBeNull();
  });

  it('the mode picker reports the chosen mode', async () => {
    const onModeChange = vi.fn();
    const { user } = setup({ mode: 'plan', onModeChange });
    await user.click(screen.getByText('规划'));
    await user.click(screen.getByText('自动执行'));
    expect(onModeChange).toHaveBeenCalledWith('auto');
  });
});
