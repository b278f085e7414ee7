import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fileService } from './fileService';
import { resetSampleFiles } from './previewSample';
import type { TreeNode } from '../types/fileTree';
import { installFakeBridge, removeFakeBridge, spyConsole } from '../test/fakeBridge';

const SHELL_ERROR = '读取目录失败: No such file or directory (os error 2)';

type Outcome = { passes: true } | { gives: unknown };
type Row = [
  call: () => Promise<unknown>,
  command: string,
  args: Record<string, unknown>,
  outcome: Outcome,
  log: ['error' | 'warn', string] | null,
];

const PASSES = { passes: true } as const;

// prettier-ignore
const failurePolicy: Row[] = [
  [() => fileService.readFile('/p/a.txt'), 'read_file', { path: '/p/a.txt' }, PASSES, ['error', '[fileService] 读取文件失败:']],
  [() => fileService.writeFile('/p/a.txt', 'x'), 'write_file', { path: '/p/a.txt', content: 'x' }, PASSES, ['error', '[fileService] 写入文件失败:']],
  [() => fileService.listDirectory('/p'), 'list_directory', { path: '/p' }, { gives: [] }, ['error', '[fileService] 列出目录失败:']],
  [() => fileService.listDirectoryTree('/p'), 'list_directory_tree', { path: '/p', maxDepth: 5 }, { gives: [] }, ['error', '[fileService] 列出目录树失败:']],
  [() => fileService.createFile('/p/n'), 'create_file', { path: '/p/n' }, PASSES, null],
  [() => fileService.createDirectory('/p/d'), 'create_directory', { path: '/p/d' }, PASSES, null],
  [() => fileService.deleteFile('/p/n'), 'delete_file', { path: '/p/n' }, PASSES, null],
  [() => fileService.deleteDirectory('/p/d'), 'delete_directory', { path: '/p/d' }, PASSES, null],
  [() => fileService.copyItem('/p/a', '/p/b'), 'copy_item', { sourcePath: '/p/a', destPath: '/p/b' }, PASSES, null],
  [() => fileService.moveItem('/p/a', '/q/a'), 'move_item', { sourcePath: '/p/a', destPath: '/q/a' }, PASSES, null],
  [() => fileService.renameItem('/p/a', '/p/b'), 'rename_item', { oldPath: '/p/a', newPath: '/p/b' }, PASSES, null],
  [() => fileService.pathExists('/p'), 'path_exists', { path: '/p' }, PASSES, null],
  [() => fileService.getWorkspaceInfo('/home/u/proj'), 'get_workspace_info', { path: '/home/u/proj' }, { gives: { path: '/home/u/proj', name: 'proj' } }, ['error', '[fileService] 获取工作区信息失败:']],
  [() => fileService.getWorkspaceInfo('/home/u/proj/'), 'get_workspace_info', { path: '/home/u/proj/' }, { gives: { path: '/home/u/proj/', name: '工作区' } }, ['error', '[fileService] 获取工作区信息失败:']],
  // "\" is an ordinary character of a name here, never a separator
  [() => fileService.getWorkspaceInfo('/srv/a\\b'), 'get_workspace_info', { path: '/srv/a\\b' }, { gives: { path: '/srv/a\\b', name: 'a\\b' } }, ['error', '[fileService] 获取工作区信息失败:']],
  [() => fileService.initWorkspaceConfig('/p'), 'init_workspace_config', { workspacePath: '/p' }, { gives: null }, ['error', '[fileService] 初始化工作区配置失败:']],
  [() => fileService.startBackend('', 4808), 'start_backend', { workspacePath: '', port: 4808 }, PASSES, null],
  [() => fileService.stopBackend(), 'stop_backend', {}, PASSES, null],
  [() => fileService.backendStatus(), 'backend_status', {}, PASSES, null],
  [() => fileService.readGlobalChatModel(), 'read_global_chat_model', {}, { gives: null }, null],
  [() => fileService.writeLog('hello'), 'write_app_log', { message: 'hello' }, { gives: undefined }, null],
  [() => fileService.readDesktopLog(), 'read_desktop_log', {}, { gives: '' }, null],
  [() => fileService.readCliLog('/p'), 'read_cli_log', { workspacePath: '/p' }, { gives: '' }, null],
  [() => fileService.openFile('/p/photo.JPG'), 'read_file_binary', { path: '/p/photo.JPG' }, PASSES, null],
  [() => fileService.openFile('/p/main.rs'), 'read_file', { path: '/p/main.rs' }, PASSES, ['error', '[fileService] 读取文件失败:']],
];

let consoleSpy: ReturnType<typeof spyConsole>;

beforeEach(() => {
  consoleSpy = spyConsole();
});

afterEach(() => {
  fileService.unwatchAll();
  removeFakeBridge();
  resetSampleFiles();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('inside the shell', () => {
  it.each(failurePolicy)('a failed command: %#', async (call, command, args, outcome, log) => {
    const bridge = installFakeBridge(() => Promise.reject(SHELL_ERROR));
    if ('passes' in outcome) await expect(call()).rejects.toBe(SHELL_ERROR);
    else expect(await call()).toEqual(outcome.gives);

    expect(bridge.invoke).toHaveBeenCalledWith(command, args);
    const logged = [...consoleSpy.error.mock.calls, ...consoleSpy.warn.mock.calls];
    if (log) {
      expect(consoleSpy[log[0]]).toHaveBeenCalledWith(log[1], SHELL_ERROR);
      expect(logged).toHaveLength(1);
    } else {
      expect(logged).toHaveLength(0);
    }
  });

  it('maps listings to tree nodes and takes a global model only with an endpoint', async () => {
    const answers: Record<string, unknown> = {
      list_directory_tree: [
        { name: 'src', path: '/p/src', is_dir: true, children: [] },
        { name: 'lib', path: '/p/lib', is_dir: true, children: null },
      ],
    };
    const bridge = installFakeBridge(async (cmd) => answers[cmd]);
    expect(await fileService.listDirectoryTree('/p', 3)).toEqual([
      { name: 'src', path: '/p/src', isDir: true, children: [] },
      { name: 'lib', path: '/p/lib', isDir: true },
    ]);
    expect(bridge.invoke).toHaveBeenCalledWith('list_directory_tree', { path: '/p', maxDepth: 3 });

    for (const [shell, page] of [
      [{ apiKey: 'sk-1', apiUrl: '', model: 'm' }, null],
      [
        { apiKey: 'sk-1', apiUrl: 'https://x', model: 'm' },
        { apiUrl: 'https://x', apiKey: 'sk-1', model: 'm' },
      ],
      [{ apiUrl: 'https://x' }, { apiUrl: 'https://x', apiKey: '', model: '' }],
    ] as const) {
      answers.read_global_chat_model = shell;
      expect(await fileService.readGlobalChatModel()).toEqual(page);
    }
  });

  it('opens images as Base64 and other files as text, naming them at "/" only', async () => {
    installFakeBridge(async (cmd) => (cmd === 'read_file_binary' ? 'iVBORw0=' : 'fn main() {}'));
    expect(await fileService.openFile('/p/img/photo.JPG')).toEqual({
      path: '/p/img/photo.JPG',
      name: 'photo.JPG',
      content: '',
      modified: false,
      language: 'Plain Text',
      isImage: true,
      imageBase64: 'iVBORw0=',
      imageMimeType: 'image/jpeg',
    });
    expect(await fileService.openFile('/p/a\\b.rs')).toEqual({
      path: '/p/a\\b.rs',
      name: 'a\\b.rs',
      content: 'fn main() {}',
      modified: false,
      language: 'Rust',
    });
    expect((await fileService.openFile('/p/icon.svg')).isImage).toBeUndefined();
  });

  it('answers null when the folder dialog fails, without the browser picker', async () => {
    const bridge = installFakeBridge(() => Promise.reject('dialog unavailable'));
    const appended = vi.spyOn(document.body, 'appendChild');
    expect(await fileService.openFolderDialog()).toBeNull();
    expect(bridge.invoke).toHaveBeenCalledWith('plugin:dialog|open', {
      options: { directory: true, multiple: false, title: '选择工作区文件夹' },
    });
    expect(appended).not.toHaveBeenCalled();
  });

  it('polls when the plug-in watch is refused', async () => {
    vi.useFakeTimers();
    const bridge = installFakeBridge(async (cmd) => {
      if (cmd === 'plugin:fs|watch') throw 'plugin:fs|watch not found';
      return [];
    });
    const stop = await fileService.watchPath('/p', () => {});
    expect(bridge.invoke).toHaveBeenCalledWith('plugin:fs|watch', {
      paths: ['/p'],
      options: { recursive: true, delayMs: 2000 },
    });
    expect(bridge.invoke).toHaveBeenCalledWith('poll_directory_tree', {
      path: '/p',
      maxDepth: 3,
      since: null,
    });
    expect(fileService._pollingTimers).toHaveLength(1);
    stop();
    expect(fileService._pollingTimers).toHaveLength(0);
  });
});

describe('the browser preview', () => {
  it('answers from the sample project', async () => {
    removeFakeBridge();
    const names = (nodes: { name: string }[]) => nodes.map((n) => n.name);
    expect(names(await fileService.listDirectory('/mock-project'))).toEqual([
      'src',
      'package.json',
      'README.md',
    ]);
    expect(names(await fileService.listDirectory('/mock-project/src'))).toEqual([
      'components',
      'main.tsx',
      'index.css',
    ]);
    expect(await fileService.listDirectory('/elsewhere')).toEqual([]);
    expect(await fileService.pathExists('/mock-project/src/components')).toBe(true);

    await fileService.createFile('/mock-project/new.ts');
    await fileService.renameItem('/mock-project/new.ts', '/mock-project/renamed.ts');
    expect(await fileService.pathExists('/mock-project/new.ts')).toBe(false);
    expect(await fileService.pathExists('/mock-project/renamed.ts')).toBe(true);
    await fileService.deleteFile('/mock-project/renamed.ts');
    expect(await fileService.pathExists('/mock-project/renamed.ts')).toBe(false);

    expect(await fileService.startBackend('', 4808)).toBe(0);
    expect(await fileService.backendStatus()).toBe(false);
    expect(await fileService.openFileDialog()).toBeNull();
    // calls without a host check fail like any failed call
    await expect(fileService.readFile('/mock-project/README.md')).rejects.toThrow();
  });

  it('picks a folder by name only, and gives up after a minute', async () => {
    removeFakeBridge();
    const chosen = fileService.openFolderDialog();
    const input = document.querySelector<HTMLInputElement>('input[type=file]')!;
    expect(input).not.toBeNull();
    const file = new File(['x'], 'a.txt');
    Object.defineProperty(file, 'webkitRelativePath', { value: 'my-project/src/a.txt' });
    Object.defineProperty(input, 'files', { value: [file] });
    input.dispatchEvent(new Event('change'));
    expect(await chosen).toBe('my-project');
    expect(document.querySelector('input[type=file]')).toBeNull();

    vi.useFakeTimers();
    const ignored = fileService.openFolderDialog();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(await ignored).toBeNull();
    expect(document.querySelector('input[type=file]')).toBeNull();
  });
});

describe('polling', () => {
  const file = (path: string): TreeNode => ({ name: path, path, isDir: false });
  const dir = (path: string, children: TreeNode[]): TreeNode => ({
    ...file(path),
    isDir: true,
    children,
  });

  function scriptListings(...listings: TreeNode[][]) {
    const list = vi.spyOn(fileService, 'listDirectoryTree');
    for (const listing of listings) list.mockResolvedValueOnce(listing);
    list.mockResolvedValue(listings[listings.length - 1]);
    return list;
  }

  it.each([
    [
      'a rename',
      [dir('/p/docs', [file('/p/docs/a.txt')])],
      [dir('/p/docs', [file('/p/docs/b.txt')])],
      { type: 'rename', paths: ['/p/docs/b.txt', '/p/docs/a.txt'] },
    ],
    [
      'a new folder with two files',
      [file('/p/a.txt')],
      [file('/p/a.txt'), dir('/p/new', [file('/p/new/one.ts'), file('/p/new/two.ts')])],
      { type: 'create', paths: ['/p/new', '/p/new/one.ts', '/p/new/two.ts'] },
    ],
    [
      'a removed folder',
      [dir('/p/old', [file('/p/old/x')]), file('/p/a.txt')],
      [file('/p/a.txt')],
      { type: 'remove', paths: ['/p/old', '/p/old/x'] },
    ],
  ])('reports %s once, after a silent baseline', async (_name, before, after, event) => {
    vi.useFakeTimers();
    const list = scriptListings(before, after);
    const callback = vi.fn();
    fileService._startPolling('/p', callback);

    await vi.advanceTimersByTimeAsync(0);
    expect(list).toHaveBeenCalledWith('/p', 3);
    expect(callback).not.toHaveBeenCalled();

    await vi.advanceTimersByTimeAsync(3000);
    expect(callback).toHaveBeenCalledTimes(1);
    expect(callback).toHaveBeenCalledWith(event);

    await vi.advanceTimersByTimeAsync(6000);
    expect(callback).toHaveBeenCalledTimes(1);
  });

  // The shell sends the paths only when their digest moved; a failed listing is an empty tree.
  it('compares only when the shell reports a new digest', async () => {
    vi.useFakeTimers();
    const answers: unknown[] = [
      { fingerprint: 'F1', paths: ['/p/a', '/p/a/x'] },
      { fingerprint: 'F1', paths: null },
      '无法读取目录',
      { fingerprint: 'F2', paths: ['/p/a', '/p/a/x', '/p/b'] },
    ];
    const bridge = installFakeBridge(async (cmd) => {
      if (cmd !== 'poll_directory_tree') throw `${cmd} not found`;
      const next = answers.shift();
      if (typeof next === 'string') throw next;
      return next;
    });
    const callback = vi.fn();
    fileService._startPolling('/p', callback);
    await vi.advanceTimersByTimeAsync(3000);
    expect(callback).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(3000);
    expect(callback).toHaveBeenLastCalledWith({ type: 'remove', paths: ['/p/a', '/p/a/x'] });
    await vi.advanceTimersByTimeAsync(3000);
    expect(callback).toHaveBeenLastCalledWith({
      type: 'create',
      paths: ['/p/a', '/p/a/x', '/p/b'],
    });
    const sinces = bridge.invoke.mock.calls.map(([, args]) => (args as { since: unknown }).since);
    expect(sinces).toEqual([null, 'F1', 'F1', '']);
  });

  // A change the shell reports as what was added and removed since the snapshot's digest.
  it('applies a reported change to its snapshot', async () => {
    vi.useFakeTimers();
    const answers: unknown[] = [
      { fingerprint: 'F1', paths: ['/p/a', '/p/a/x'] },
      { fingerprint: 'F2', paths: null, added: ['/p/b'], removed: ['/p/a/x'] },
      { fingerprint: 'F3', paths: ['/p/a', '/p/b'] },
      { fingerprint: 'F4', paths: null, added: [], removed: ['/p/a'] },
    ];
    const bridge = installFakeBridge(async (cmd) => {
      if (cmd !== 'poll_directory_tree') throw `${cmd} not found`;
      return answers.shift();
    });
    const callback = vi.fn();
    fileService._startPolling('/p', callback);
    await vi.advanceTimersByTimeAsync(3000);
    expect(callback).toHaveBeenLastCalledWith({ type: 'rename', paths: ['/p/b', '/p/a/x'] });
    await vi.advanceTimersByTimeAsync(3000);
    expect(callback).toHaveBeenCalledTimes(1); // the full listing holds what the snapshot does
    await vi.advanceTimersByTimeAsync(3000);
    expect(callback).toHaveBeenLastCalledWith({ type: 'remove', paths: ['/p/a'] });
    const sinces = bridge.invoke.mock.calls.map(([, args]) => (args as { since: unknown }).since);
    expect(sinces).toEqual([null, 'F1', 'F2', 'F3']);
  });

  // What the explorer shows from its own listings becomes the snapshot: a change it showed
  // and that was undone before the next poll is still reported. Other folders' watches and
  // paths below the watched depth are left alone.
  it('compares the next listing with what the page shows of its folder', async () => {
    vi.useFakeTimers();
    const disk = ['/p/a', '/p/a/x'];
    const bridge = installFakeBridge(async (cmd, args) => {
      if (cmd !== 'poll_directory_tree') throw `${cmd} not found`;
      const fingerprint = disk.join('|');
      return {
        fingerprint,
        paths: (args as { since: unknown }).since === fingerprint ? null : disk,
      };
    });
    const callback = vi.fn();
    const other = vi.fn();
    fileService._startPolling('/p', callback);
    fileService._startPolling('/p/a', other);
    await vi.advanceTimersByTimeAsync(0);

    // the page renamed a to b and listed its folder; the rename was undone outside
    fileService.noteShownTree('/p', [
      { folder: '/p', entries: [{ path: '/p/b', children: [{ path: '/p/b/x' }] }] },
      { folder: '/p/a/1/2/3', entries: [{ path: '/p/a/1/2/3/deep' }] },
    ]);
    await vi.advanceTimersByTimeAsync(3000);
    expect(callback).toHaveBeenCalledTimes(1);
    expect(callback).toHaveBeenCalledWith({
      type: 'rename',
      paths: ['/p/a', '/p/a/x', '/p/b', '/p/b/x'],
    });
    expect(other).not.toHaveBeenCalled();

    // shown as it is on disk: quiet again; the digest was sent all along, the paths once
    await vi.advanceTimersByTimeAsync(6000);
    expect(callback).toHaveBeenCalledTimes(1);
    const sinces = bridge.invoke.mock.calls
      .filter(([, args]) => (args as { path: string }).path === '/p')
      .map(([, args]) => (args as { since: unknown }).since);
    expect(sinces).toEqual([null, '/p/a|/p/a/x', '/p/a|/p/a/x', '/p/a|/p/a/x']);
  });

  it('drops a listing that arrives after the watch stopped', async () => {
    vi.useFakeTimers();
    let answer: (nodes: TreeNode[]) => void = () => {};
    vi.spyOn(fileService, 'listDirectoryTree')
      .mockResolvedValueOnce([])
      .mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)));
    const callback = vi.fn();
    fileService._startPolling('/p', callback);
    await vi.advanceTimersByTimeAsync(3000);
    fileService.unwatchAll();
    answer([file('/p/late.txt')]);
    await vi.advanceTimersByTimeAsync(6000);
    expect(callback).not.toHaveBeenCalled();
    expect(fileService._pollingTimers).toHaveLength(0);
    expect(consoleSpy.log).toHaveBeenCalledWith('[fileService] 已停止所有文件监听');
  });
});
