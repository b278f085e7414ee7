import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fileService } from '../services/fileService';
import type { EditorFile } from '../types/editor';
import { useAppFileHandlers, type AppFileDeps } from './useAppFileHandlers';

const file = (path: string): EditorFile => ({
  path,
  name: path.slice(path.lastIndexOf('/') + 1),
  content: '',
  modified: false,
  language: 'Plain Text',
});

let taken: Set<string>;
// The folders on disk.
let folders: Set<string>;
let deps: AppFileDeps;
let calls: string[];

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  taken = new Set();
  folders = new Set(['/p', '/q']);
  calls = [];
  const record =
    (name: string) =>
    async (...args: string[]) => {
      calls.push([name, ...args].join(' '));
    };
  vi.spyOn(fileService, 'pathExists').mockImplementation(
    async (p) => taken.has(p) || folders.has(p),
  );
  vi.spyOn(fileService, 'createFile').mockImplementation(record('createFile'));
  vi.spyOn(fileService, 'createDirectory').mockImplementation(record('createDirectory'));
  vi.spyOn(fileService, 'renameItem').mockImplementation(record('renameItem'));
  vi.spyOn(fileService, 'moveItem').mockImplementation(record('moveItem'));
  vi.spyOn(fileService, 'deleteDirectory').mockImplementation(record('deleteDirectory'));
  vi.spyOn(fileService, 'deleteFile').mockImplementation(record('deleteFile'));
  deps = {
    activeProjectPath: '/p',
    openFiles: [file('/p/src/a.ts'), file('/p/src2/b.ts'), file('/p/src/lib/c.ts')],
    activeFilePath: '/p/src/a.ts',
    setOpenFiles: vi.fn((files: EditorFile[]) => (deps.openFiles = files)),
    setActiveFilePath: vi.fn((path: string | null) => (deps.activeFilePath = path)),
    handleFileSelect: vi.fn(async (path: string) => calls.push('select ' + path)),
    refreshFileTree: vi.fn(() => calls.push('refresh')),
    openFolderByPath: vi.fn(),
  };
});

afterEach(() => vi.restoreAllMocks());

const setup = () => renderHook(() => useAppFileHandlers(deps)).result;

describe('App file handlers', () => {
  it('creates the first free untitled file in the project, then refreshes and opens it', async () => {
    taken = new Set(['/p/untitled', '/p/untitled-1']);
    const handlers = setup();
    await act(() => handlers.current.handleNewFile());
    expect(calls).toEqual(['createFile /p/untitled-2', 'refresh', 'select /p/untitled-2']);
  });

  it('does nothing without a folder and without a project', async () => {
    deps.activeProjectPath = null;
    const handlers = setup();
    await act(() => handlers.current.handleNewFile());
    await act(() => handlers.current.handleNewFolder());
    expect(calls).toEqual([]);
  });

  // The shell makes missing parents: a deleted project folder would come back, empty.
  it('creates nothing in a folder that is gone', async () => {
    folders.delete('/p');
    const handlers = setup();
    await expect(handlers.current.handleNewFile()).rejects.toThrow('文件夹不存在: /p');
    await expect(handlers.current.handleNewFolder('/p')).rejects.toThrow('文件夹不存在: /p');
    expect(calls).toEqual([]);
  });

  it('creates a folder in the given folder', async () => {
    taken = new Set(['/q/new-folder']);
    const handlers = setup();
    await act(() => handlers.current.handleNewFolder('/q'));
    expect(calls).toEqual(['createDirectory /q/new-folder-1', 'refresh']);
  });

  it('moves open files under a renamed folder along with it', async () => {
    const handlers = setup();
    await act(() => handlers.current.handleRenameItem('/p/src', '/p/core'));
    expect(deps.openFiles.map((f) => f.path)).toEqual([
      '/p/core/a.ts',
      '/p/src2/b.ts',
      '/p/core/lib/c.ts',
    ]);
    expect(deps.activeFilePath).toBe('/p/core/a.ts');
    expect(calls).toEqual(['renameItem /p/src /p/core', 'refresh']);
  });

  it('closes the files of a deleted folder, not those of its sibling, and hands over the tab', async () => {
    const handlers = setup();
    await act(() => handlers.current.handleDeleteItem('/p/src', 'folder'));
    expect(deps.openFiles.map((f) => f.path)).toEqual(['/p/src2/b.ts']);
    expect(deps.activeFilePath).toBe('/p/src2/b.ts');
    expect(calls).toEqual(['deleteDirectory /p/src', 'refresh']);
  });

  it('stops at a failing call and hands the rejection back', async () => {
    vi.mocked(fileService.moveItem).mockRejectedValueOnce('移动失败: denied');
    const handlers = setup();
    await expect(handlers.current.handleMoveItem('/p/src', '/q/src')).rejects.toBe(
      '移动失败: denied',
    );
    expect(deps.setOpenFiles).not.toHaveBeenCalled();
    expect(calls).toEqual([]);
  });

  it('opens a chosen file once and makes it active; a failing dialog opens nothing', async () => {
    vi.spyOn(fileService, 'openFileDialog').mockResolvedValue('/p/src2/b.ts');
    vi.spyOn(fileService, 'openFile').mockResolvedValue(file('/p/src2/b.ts'));
    const handlers = setup();
    await act(() => handlers.current.handleOpenFileDialog());
    expect(deps.openFiles).toHaveLength(3);
    expect(deps.activeFilePath).toBe('/p/src2/b.ts');
    vi.spyOn(fileService, 'openFileDialog').mockResolvedValue('/p/new.md');
    vi.spyOn(fileService, 'openFile').mockResolvedValue(file('/p/new.md'));
    await act(() => handlers.current.handleOpenFileDialog());
    expect(deps.openFiles.map((f) => f.path).at(-1)).toBe('/p/new.md');
    expect(vi.mocked(fileService.openFileDialog).mock.calls[0][0]?.filters?.[0]).toEqual({
      name: '所有文件',
      extensions: ['*'],
    });
    vi.spyOn(fileService, 'openFile').mockRejectedValue('读取文件失败: gone');
    vi.spyOn(fileService, 'openFileDialog').mockResolvedValue('/p/gone.md');
    await act(() => handlers.current.handleOpenFileDialog());
    expect(console.error).toHaveBeenCalledWith('打开文件失败:', '读取文件失败: gone');
    expect(deps.activeFilePath).toBe('/p/new.md');
  });
});
