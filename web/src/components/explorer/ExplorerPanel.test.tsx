import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { useEffect, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { spyConsole } from '../../test/fakeBridge';
import { fakeNativeHost, removeNativeHost } from '../../test/fakeNativeHost';
import { fileService } from '../../services/fileService';
import { collectPaths } from '../../services/fileWatcher';
import { toTreeNode } from '../../services/treeNode';
import type { FileNode } from '../../types/fileTree';
import { nodeMenuItems, projectMenuItems } from './explorerMenus';
import { ExplorerPanel, type ExplorerPanelProps } from './ExplorerPanel';

const P = '/w/app';

// The project on a small disk: each path is a file or a folder.
let disk: Map<string, 'file' | 'dir'>;
let invoke: ReturnType<typeof fakeNativeHost>;

function seed(...paths: string[]) {
  for (const path of paths) {
    const parts = path.split('/');
    for (let i = 2; i < parts.length; i++) disk.set(parts.slice(0, i).join('/'), 'dir');
    disk.set(path, path.endsWith('/') ? 'dir' : 'file');
  }
  for (const key of [...disk.keys()]) {
    if (key.endsWith('/')) {
      disk.delete(key);
      disk.set(key.slice(0, -1), 'dir');
    }
  }
}

// As the shell lists it: `depth` more levels below the folder's own.
function tree(folder: string, depth = 10): FileNode[] {
  return [...disk]
    .filter(([p]) => p.startsWith(folder + '/') && !p.slice(folder.length + 1).includes('/'))
    .sort(([a, ka], [b, kb]) => (ka === kb ? a.localeCompare(b) : ka === 'dir' ? -1 : 1))
    .map(([p, kind]) => ({
      name: p.slice(folder.length + 1),
      path: p,
      is_dir: kind === 'dir',
      children: kind === 'dir' && depth > 0 ? tree(p, depth - 1) : null,
    }));
}

function moveOnDisk(from: string, to: string) {
  for (const [p, kind] of [...disk]) {
    if (p === from || p.startsWith(from + '/')) {
      disk.delete(p);
      disk.set(to + p.slice(from.length), kind);
    }
  }
}

// While set, listings of that kind wait for it: the whole tree (depth 10) or one level.
const held: { full?: Promise<void>; level?: Promise<void>; poll?: Promise<void> } = {};

beforeEach(() => {
  spyConsole();
  disk = new Map();
  delete held.full;
  delete held.level;
  delete held.poll;
  disk.set(P, 'dir');
  invoke = fakeNativeHost({
    list_directory_tree: async ({ path, maxDepth }) => {
      await (maxDepth === 0 ? held.level : held.full);
      if (disk.get(path as string) !== 'dir') throw '无法读取目录';
      return tree(path as string, maxDepth as number);
    },
    // As the shell polls: the paths of four levels, sent when their digest moved.
    poll_directory_tree: async ({ path, since }) => {
      await held.poll;
      const paths = [...collectPaths(tree(path as string, 3).map(toTreeNode))];
      const fingerprint = paths.join('\u0000');
      return { fingerprint, paths: fingerprint === since ? null : paths };
    },
    path_exists: ({ path }) => disk.has(path as string),
    create_file: ({ path }) => void disk.set(path as string, 'file'),
    create_directory: ({ path }) => void disk.set(path as string, 'dir'),
    delete_file: ({ path }) => void disk.delete(path as string),
    'plugin:opener|reveal_item_in_dir': () => null,
  });
});

afterEach(() => {
  removeNativeHost();
  vi.restoreAllMocks();
});

// The panel as the application feeds it from a watcher of the project's folder.
function Watched(props: ExplorerPanelProps) {
  const [change, setChange] = useState({ key: 0, paths: null as string[] | null });
  useEffect(
    () =>
      fileService._startPolling(
        P,
        (event) => setChange((c) => ({ key: c.key + 1, paths: event.paths })),
        20,
      ),
    [],
  );
  return <ExplorerPanel {...props} refreshKey={change.key} refreshChanges={change.paths} />;
}

function renderPanel(extra: Partial<ExplorerPanelProps> = {}, watched = false) {
  const props = {
    projects: [{ id: P, name: 'app', sortOrder: 0 }],
    activeProjectPath: null as string | null,
    refreshKey: 0,
    onFileSelect: vi.fn(),
    onSetActiveProject: vi.fn(async () => true),
    onRemoveProject: vi.fn(async () => true),
    onRefreshProject: vi.fn(),
    onNewFile: vi.fn(),
    onNewFolder: vi.fn(),
    onRename: vi.fn(async (from: string, to: string) => moveOnDisk(from, to)),
    onDelete: vi.fn(async (path: string) => {
      for (const p of [...disk.keys()]) if (p === path || p.startsWith(path + '/')) disk.delete(p);
    }),
    onCopy: vi.fn(async (_from: string, to: string) => void disk.set(to, 'file')),
    onMove: vi.fn(async (from: string, to: string) => moveOnDisk(from, to)),
    ...extra,
  };
  const Panel = watched ? Watched : ExplorerPanel;
  const view = render(<Panel {...props} />);
  return {
    ...view,
    props,
    rerender: (more: Partial<ExplorerPanelProps>) => view.rerender(<Panel {...props} {...more} />),
  };
}

const header = () => document.querySelector('.project-root-header') as HTMLElement;
const rowNamed = (name: string) =>
  [...document.querySelectorAll<HTMLElement>('.file-node')].find(
    (el) => el.querySelector('.file-name')?.textContent === name,
  )!;
const rowNames = () =>
  [...document.querySelectorAll('.file-node')].map(
    (el) =>
      el.querySelector('.file-name')?.textContent ??
      `[${(el.querySelector('input') as HTMLInputElement).value}]`,
  );

async function expandProject() {
  fireEvent.click(header());
  await waitFor(() =>
    expect(
      document.querySelector('.project-tree-content .file-node, .project-empty-tree'),
    ).not.toBeNull(),
  );
}

async function menuOn(target: HTMLElement, entry: string) {
  fireEvent.contextMenu(target, { clientX: 10, clientY: 10 });
  const menu = await screen.findByRole('menu');
  fireEvent.click(within(menu).getByText(entry));
}

const settle = () => act(() => new Promise((r) => setTimeout(r, 0)));

describe('menus', () => {
  const shape = (items: ReturnType<typeof projectMenuItems>) =>
    items.map((i) => (i.divider ? '—' : [i.id, i.label, i.shortcut ?? ''].join(' ').trim()));

  it.each([
    [
      'project',
      projectMenuItems(),
      [
        'new-file 新建文件',
        'new-folder 新建文件夹',
        '—',
        'open-in-explorer 在资源管理器中打开',
        'close 关闭项目',
      ],
    ],
    [
      'empty tree',
      nodeMenuItems(null, true),
      ['new-file 新建文件', 'new-folder 新建文件夹', '—', 'paste 粘贴 Ctrl+V'],
    ],
    [
      'file',
      nodeMenuItems({ name: 'a', path: '/a', type: 'file' }, true),
      [
        'rename 重命名 F2',
        'delete 删除 Del',
        '—',
        'copy 复制 Ctrl+C',
        'cut 剪切 Ctrl+X',
        '—',
        'paste 粘贴 Ctrl+V',
      ],
    ],
    [
      'folder',
      nodeMenuItems({ name: 'a', path: '/a', type: 'folder' }, true),
      [
        'new-file-in 新建文件',
        'new-folder-in 新建文件夹',
        '—',
        'rename 重命名 F2',
        'delete 删除 Del',
        '—',
        'copy 复制 Ctrl+C',
        'cut 剪切 Ctrl+X',
        '—',
        'paste 粘贴 Ctrl+V',
      ],
    ],
  ])('%s menu', (_, items, expected) => {
    expect(shape(items)).toEqual(expected);
  });
});

describe('tree', () => {
  it('loads on expanding, renders only expanded folders and opens files', async () => {
    seed(`${P}/src/main.ts`, `${P}/src/deep/x.ts`, `${P}/README.md`, `${P}/测试.txt`);
    const { props } = renderPanel();
    await expandProject();
    expect(invoke).toHaveBeenCalledWith('list_directory_tree', { path: P, maxDepth: 10 });
    expect(props.onSetActiveProject).toHaveBeenCalledWith(P);
    expect(rowNames()).toEqual(['src', 'README.md', '测试.txt']);

    fireEvent.click(rowNamed('src'));
    expect(rowNames()).toEqual(['src', 'deep', 'main.ts', 'README.md', '测试.txt']);
    expect(rowNamed('src')).toHaveClass('file-node folder expanded');
    expect(rowNamed('main.ts').style.paddingLeft).toBe('24px');
    expect(rowNamed('x.ts')).toBeUndefined();

    fireEvent.click(rowNamed('main.ts'));
    expect(props.onFileSelect).toHaveBeenCalledWith(`${P}/src/main.ts`);
    fireEvent.click(rowNamed('src'));
    expect(rowNames()).toEqual(['src', 'README.md', '测试.txt']);
  });

  it('shows 空项目 for an empty project and reloads on a new refresh key', async () => {
    const { rerender } = renderPanel({ activeProjectPath: P });
    await expandProject();
    expect(screen.getByText('空项目')).toBeInTheDocument();
    seed(`${P}/new.txt`);
    rerender({ activeProjectPath: P, refreshKey: 1 });
    await screen.findByText('new.txt');
  });

  it('shows why a project folder cannot be read, creates nothing in it, and lists it once back', async () => {
    disk.delete(P);
    const { props } = renderPanel({ activeProjectPath: P });
    fireEvent.click(header());
    expect(await screen.findByRole('alert')).toHaveTextContent('无法读取目录');
    expect(screen.queryByText('空项目')).toBeNull();

    await menuOn(document.querySelector('.project-tree-content')!, '新建文件');
    await waitFor(() =>
      expect(document.querySelector('.explorer-error')).toHaveTextContent(`文件夹不存在: ${P}`),
    );
    await menuOn(document.querySelector('.project-tree-content')!, '新建文件夹');
    expect(props.onNewFolder).toHaveBeenCalledWith(P);
    expect(invoke.mock.calls.map(([command]) => command)).not.toContain('create_file');
    expect(disk.has(P)).toBe(false);

    seed(`${P}/back.txt`);
    fireEvent.click(screen.getByTitle('刷新'));
    await screen.findByText('back.txt');
    expect(document.querySelector('.project-error-tree')).toBeNull();
  });

  it('keeps a project collapsed, or listed, when the user keeps unsaved edits', async () => {
    seed(`${P}/a.txt`);
    const { props } = renderPanel({
      onSetActiveProject: vi.fn(async () => false),
      onRemoveProject: vi.fn(async () => false),
    });
    fireEvent.click(header());
    await settle();
    expect(document.querySelector('.project-tree-content')).toBeNull();
    fireEvent.click(screen.getByTitle('关闭项目'));
    await settle();
    expect(props.onRemoveProject).toHaveBeenCalledWith(P);
    expect(props.onSetActiveProject).toHaveBeenCalledTimes(1);
    expect(screen.getByText('app')).toBeInTheDocument();
  });
});

describe('a large tree', () => {
  const gate = () => {
    let open = () => {};
    const promise = new Promise<void>((resolve) => (open = resolve));
    return { promise, open: () => act(async () => open()) };
  };

  // The whole listing of a large project takes long: the shown folders come first.
  it('shows the shown folders from their own levels while the whole tree is on its way', async () => {
    seed(`${P}/src/main.ts`, `${P}/src/deep/x.ts`, `${P}/README.md`);
    const full = gate();
    held.full = full.promise;
    renderPanel({ activeProjectPath: P });
    await expandProject();
    expect(rowNames()).toEqual(['src', 'README.md']);

    // a folder opened meanwhile lists its own level
    fireEvent.click(rowNamed('src'));
    await screen.findByText('main.ts');
    expect(rowNames()).toEqual(['src', 'deep', 'main.ts', 'README.md']);

    await full.open();
    delete held.full;
    fireEvent.click(rowNamed('deep'));
    expect(rowNames()).toEqual(['src', 'deep', 'x.ts', 'main.ts', 'README.md']);

    // a reload after a change shows it before the whole listing is back, expanded folders too
    const again = gate();
    held.full = again.promise;
    seed(`${P}/new.txt`, `${P}/src/deep/y.ts`);
    fireEvent.click(screen.getByTitle('刷新'));
    await screen.findByText('y.ts');
    expect(rowNames()).toEqual(['src', 'deep', 'x.ts', 'y.ts', 'main.ts', 'new.txt', 'README.md']);
    await again.open();
    expect(invoke).toHaveBeenCalledWith('list_directory_tree', { path: P, maxDepth: 10 });
  });

  // A watcher's change costs what the change costs: the folders holding it are listed again,
  // a new folder with its subtree, and the expanded state stays.
  it('lists only the folders a watcher found changed', async () => {
    seed(`${P}/src/main.ts`, `${P}/src/deep/x.ts`, `${P}/README.md`, `${P}/old.txt`);
    const { rerender } = renderPanel({ activeProjectPath: P });
    await expandProject();
    await waitFor(() => expect(document.querySelector('[aria-busy="false"]')).not.toBeNull());
    fireEvent.click(rowNamed('src'));
    invoke.mockClear();

    seed(`${P}/src/added.ts`, `${P}/lib/util/u.ts`);
    disk.delete(`${P}/old.txt`);
    const changed = [`${P}/src/added.ts`, `${P}/lib`, `${P}/lib/util`, `${P}/lib/util/u.ts`];
    rerender({
      activeProjectPath: P,
      refreshKey: 1,
      refreshChanges: [...changed, `${P}/old.txt`],
    });
    await screen.findByText('added.ts');
    expect(rowNames()).toEqual(['lib', 'src', 'deep', 'added.ts', 'main.ts', 'README.md']);
    await waitFor(() =>
      expect(invoke).toHaveBeenCalledWith('list_directory_tree', { path: `${P}/lib`, maxDepth: 9 }),
    );
    await settle();
    fireEvent.click(rowNamed('lib'));
    fireEvent.click(rowNamed('util'));
    fireEvent.click(rowNamed('deep'));
    expect(rowNames()).toEqual([
      'lib',
      'util',
      'u.ts',
      'src',
      'deep',
      'x.ts',
      'added.ts',
      'main.ts',
      'README.md',
    ]);
    const depths = invoke.mock.calls
      .filter(([command]) => command === 'list_directory_tree')
      .map(([, args]) => (args as { maxDepth: number }).maxDepth);
    expect(depths).not.toContain(10);

    // changes everywhere: the whole listing again
    const everywhere = Array.from({ length: 100 }, (_, i) => `${P}/d${i}/x.ts`);
    seed(...everywhere);
    rerender({ activeProjectPath: P, refreshKey: 2, refreshChanges: everywhere });
    await screen.findByText('d42');
    expect(invoke).toHaveBeenCalledWith('list_directory_tree', { path: P, maxDepth: 10 });
  });

  it('never lets a level that arrives after the whole tree replace it', async () => {
    seed(`${P}/src/main.ts`, `${P}/README.md`);
    const level = gate();
    held.level = level.promise;
    renderPanel({ activeProjectPath: P });
    await expandProject();
    seed(`${P}/late.txt`);
    await level.open();
    await settle();
    expect(rowNames()).toEqual(['src', 'README.md']);
  });
});

describe('watching', () => {
  const gate = () => {
    let open = () => {};
    const promise = new Promise<void>((resolve) => (open = resolve));
    return { promise, open: () => act(async () => open()) };
  };

  // The shown tree follows the disk, also when a change the panel showed is undone outside
  // before the watcher's next poll.
  it('comes back to the disk after a rename in the panel is undone outside', async () => {
    seed(`${P}/a.txt`);
    renderPanel({ activeProjectPath: P }, true);
    await expandProject();
    await waitFor(() =>
      expect(invoke.mock.calls.filter(([c]) => c === 'poll_directory_tree').length).toBeGreaterThan(
        1,
      ),
    );
    const polls = gate();
    held.poll = polls.promise;
    await menuOn(rowNamed('a.txt'), '重命名');
    fireEvent.change(document.querySelector('.rename-input')!, { target: { value: 'b.txt' } });
    fireEvent.keyDown(document.querySelector('.rename-input')!, { key: 'Enter' });
    await screen.findByText('b.txt');

    moveOnDisk(`${P}/b.txt`, `${P}/a.txt`);
    delete held.poll;
    await polls.open();
    await screen.findByText('a.txt');
    expect(rowNames()).toEqual(['a.txt']);
  });
});

describe('paste', () => {
  it('copies beside the original as a-1.txt, then a-2.txt, and keeps the clipboard', async () => {
    seed(`${P}/a.txt`);
    const { props } = renderPanel();
    await expandProject();
    await menuOn(rowNamed('a.txt'), '复制');
    await menuOn(rowNamed('a.txt'), '粘贴');
    await waitFor(() => expect(props.onCopy).toHaveBeenCalledWith(`${P}/a.txt`, `${P}/a-1.txt`));
    await menuOn(rowNamed('a.txt'), '粘贴');
    await waitFor(() =>
      expect(props.onCopy).toHaveBeenLastCalledWith(`${P}/a.txt`, `${P}/a-2.txt`),
    );
    await screen.findByText('a-2.txt');
    // the panel's own changes list the folder they touched, not the whole tree again
    const whole = invoke.mock.calls.filter(
      ([command, args]) =>
        command === 'list_directory_tree' && (args as { maxDepth: number }).maxDepth === 10,
    );
    expect(whole).toHaveLength(1);
  });

  it('moves a cut folder into a sibling whose name extends it, then empties the clipboard', async () => {
    seed(`${P}/lib/x.ts`, `${P}/lib2/`);
    const { props } = renderPanel();
    await expandProject();
    await menuOn(rowNamed('lib'), '剪切');
    expect(rowNamed('lib')).toHaveClass('cut-item');
    await menuOn(rowNamed('lib2'), '粘贴');
    await waitFor(() => expect(props.onMove).toHaveBeenCalledWith(`${P}/lib`, `${P}/lib2/lib`));
    fireEvent.contextMenu(rowNamed('lib2'));
    const paste = within(await screen.findByRole('menu')).getByText('粘贴').parentElement!;
    expect(paste).toHaveAttribute('aria-disabled', 'true');
  });

  it.each([
    ['into itself', 'lib'],
    ['into one of its folders', 'inner'],
  ])('does nothing for a folder pasted %s', async (_, target) => {
    seed(`${P}/lib/inner/`);
    const { props } = renderPanel();
    await expandProject();
    fireEvent.click(rowNamed('lib'));
    await menuOn(rowNamed('lib'), '复制');
    await menuOn(rowNamed(target), '粘贴');
    await settle();
    expect(props.onCopy).not.toHaveBeenCalled();
  });

  it('a cut pasted into its own folder moves nothing and empties the clipboard', async () => {
    seed(`${P}/a.txt`);
    const { props } = renderPanel();
    await expandProject();
    await menuOn(rowNamed('a.txt'), '剪切');
    await menuOn(rowNamed('a.txt'), '粘贴');
    await settle();
    expect(props.onMove).not.toHaveBeenCalled();
    expect(rowNamed('a.txt')).not.toHaveClass('cut-item');
    expect(disk.has(`${P}/a-1.txt`)).toBe(false);
  });
});

describe('rename', () => {
  const field = () => document.querySelector('.rename-input') as HTMLInputElement;
  const type = (text: string, key = 'Enter') => {
    fireEvent.change(field(), { target: { value: text } });
    fireEvent.keyDown(field(), { key });
  };

  it.each([
    ['b.txt', '已存在同名的文件或文件夹: b.txt'],
    ['..', '名称不能是 "." 或 ".."'],
    ['../b.txt', '名称不能包含 "/"'],
  ])('refuses %s and keeps the field open', async (name, message) => {
    seed(`${P}/a.txt`, `${P}/b.txt`);
    const { props } = renderPanel();
    await expandProject();
    await menuOn(rowNamed('a.txt'), '重命名');
    type(name);
    expect(await screen.findByRole('alert')).toHaveTextContent(message);
    expect(field()).toHaveValue(name);
    expect(props.onRename).not.toHaveBeenCalled();
  });

  it('takes "\\" as a name character and ignores Enter while an input method composes', async () => {
    seed(`${P}/a.txt`);
    const { props } = renderPanel();
    await expandProject();
    await menuOn(rowNamed('a.txt'), '重命名');
    fireEvent.compositionStart(field());
    type('报告');
    expect(props.onRename).not.toHaveBeenCalled();
    fireEvent.compositionEnd(field());
    type('a\\报告.txt');
    await waitFor(() =>
      expect(props.onRename).toHaveBeenCalledWith(`${P}/a.txt`, `${P}/a\\报告.txt`),
    );
    await waitFor(() => expect(field()).toBeNull());
  });

  it('names a new file in place: untitled-2 when untitled and untitled-1 exist', async () => {
    seed(`${P}/untitled`, `${P}/untitled-1`);
    const { props } = renderPanel();
    await expandProject();
    await menuOn(document.querySelector('.project-tree-content')!, '新建文件');
    await waitFor(() => expect(field()).toHaveValue('untitled-2'));
    expect(disk.get(`${P}/untitled-2`)).toBe('file');

    fireEvent.keyDown(field(), { key: 'Enter' });
    await waitFor(() => expect(props.onFileSelect).toHaveBeenCalledWith(`${P}/untitled-2`));
    expect(props.onRename).not.toHaveBeenCalled();

    await menuOn(document.querySelector('.project-tree-content')!, '新建文件');
    await waitFor(() => expect(field()).toHaveValue('untitled-3'));
    type('');
    await waitFor(() => expect(disk.has(`${P}/untitled-3`)).toBe(false));
    await waitFor(() => expect(rowNames()).not.toContain('untitled-3'));
  });
});

describe('folder deletion', () => {
  it('asks first: cancel keeps the folder, confirm deletes it', async () => {
    seed(`${P}/src/a.ts`, `${P}/b.txt`);
    const { props } = renderPanel();
    await expandProject();
    await menuOn(rowNamed('src'), '删除');
    const dialog = await screen.findByRole('dialog');
    expect(dialog).toHaveTextContent('确定要删除此文件夹及其所有内容吗？此操作不可撤销。');
    fireEvent.click(within(dialog).getByText('取消'));
    expect(props.onDelete).not.toHaveBeenCalled();
    expect(rowNamed('src')).toBeDefined();

    await menuOn(rowNamed('src'), '删除');
    fireEvent.click(within(await screen.findByRole('dialog')).getByText('删除'));
    await waitFor(() => expect(props.onDelete).toHaveBeenCalledWith(`${P}/src`, 'folder'));
    await waitFor(() => expect(rowNames()).toEqual(['b.txt']));

    await menuOn(rowNamed('b.txt'), '删除');
    await waitFor(() => expect(props.onDelete).toHaveBeenLastCalledWith(`${P}/b.txt`, 'file'));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
