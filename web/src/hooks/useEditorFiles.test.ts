import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { confirmOverwrite } from '../editor/editorPrompts';
import { liveBuffers, type LiveBuffer } from '../editor/liveBuffers';
import { fileService } from '../services/fileService';
import { spyConsole } from '../test/fakeBridge';
import type { EditorFile } from '../types/editor';
import { DISK_CHECK_INTERVAL_MS, useEditorFiles } from './useEditorFiles';

vi.mock('../editor/editorPrompts', () => ({ confirmOverwrite: vi.fn(async () => true) }));

// A scripted disk: reads and writes go through `fileService`, images come back as Base64.
let disk: Map<string, string>;
let writes: [string, string][];
let writeGate: Promise<void> | null;
const onSaveFailed = vi.fn();

function textFile(path: string, content: string): EditorFile {
  return {
    path,
    name: path.slice(path.lastIndexOf('/') + 1),
    content,
    modified: false,
    language: 'Plain Text',
  };
}

beforeEach(() => {
  spyConsole();
  disk = new Map();
  writes = [];
  writeGate = null;
  onSaveFailed.mockClear();
  vi.spyOn(fileService, 'openFile').mockImplementation(async (path) => {
    if (path.endsWith('.png')) {
      return {
        ...textFile(path, ''),
        isImage: true,
        imageBase64: 'iVBO',
        imageMimeType: 'image/png',
      };
    }
    const text = disk.get(path);
    if (text === undefined) throw '读取文件失败: stream did not contain valid UTF-8';
    return textFile(path, text);
  });
  vi.spyOn(fileService, 'readFile').mockImplementation(async (path) => {
    const text = disk.get(path);
    if (text === undefined) throw '读取文件失败: No such file or directory (os error 2)';
    return text;
  });
  vi.spyOn(fileService, 'writeFile').mockImplementation(async (path, content) => {
    if (writeGate) await writeGate;
    if (path.includes('readonly-dir')) throw '写入文件失败: Permission denied (os error 13)';
    writes.push([path, content]);
    disk.set(path, content);
  });
  vi.mocked(confirmOverwrite).mockClear().mockResolvedValue(true);
});

afterEach(() => {
  liveBuffers.retain([]);
  vi.restoreAllMocks();
  vi.useRealTimers();
});

async function openAll(...paths: string[]) {
  const hook = renderHook(() => useEditorFiles({ onSaveFailed }));
  for (const path of paths) await act(() => hook.result.current.handleFileSelect(path));
  return hook;
}

const byPath = (files: EditorFile[], path: string) => files.find((f) => f.path === path)!;

describe('opening', () => {
  it('appends and activates a read file; opening it again only activates it', async () => {
    disk.set('/p/a.ts', 'let a = 1;\n');
    disk.set('/p/b.md', '# b');
    const { result } = await openAll('/p/a.ts', '/p/b.md');
    expect(result.current.openFiles.map((f) => f.path)).toEqual(['/p/a.ts', '/p/b.md']);
    expect(result.current.activeFile?.content).toBe('# b');

    act(() => result.current.handleContentChange('/p/a.ts', 'edited'));
    disk.set('/p/a.ts', 'changed on disk');
    await act(() => result.current.handleFileSelect('/p/a.ts'));
    expect(result.current.activeFilePath).toBe('/p/a.ts');
    expect(result.current.activeFile).toMatchObject({ content: 'edited', modified: true });
    expect(fileService.openFile).toHaveBeenCalledTimes(2);
  });

  it('gives one tab and one read for two quick opens of one path', async () => {
    disk.set('/p/a.txt', 'x');
    const { result } = renderHook(() => useEditorFiles());
    await act(() =>
      Promise.all([
        result.current.handleFileSelect('/p/a.txt'),
        result.current.handleFileSelect('/p/a.txt'),
      ]),
    );
    expect(result.current.openFiles).toHaveLength(1);
    expect(fileService.openFile).toHaveBeenCalledTimes(1);
  });

  it('shows a read-only placeholder for a file that cannot be read, and never writes it', async () => {
    const { result } = await openAll('/p/latin1.PY');
    expect(result.current.activeFile).toEqual({
      path: '/p/latin1.PY',
      name: 'latin1.PY',
      content: '// 无法读取文件: latin1.PY',
      modified: false,
      language: 'Plain Text',
      readOnly: true,
    });
    expect(console.error).toHaveBeenCalledWith(
      '[App] 读取文件失败:',
      expect.stringContaining('UTF-8'),
    );

    act(() => result.current.handleContentChange('/p/latin1.PY', 'typed over'));
    act(() => liveBuffers.edited('/p/latin1.PY'));
    await act(() => result.current.handleSaveCurrentFile());
    expect(result.current.activeFile?.modified).toBe(false);
    expect(fileService.writeFile).not.toHaveBeenCalled();
  });
});

describe('closing', () => {
  it.each([
    { open: ['a', 'b', 'c'], active: 'a', close: 'a', left: ['b', 'c'], next: 'c' },
    { open: ['a', 'b', 'c'], active: 'c', close: 'c', left: ['a', 'b'], next: 'b' },
    { open: ['a', 'b', 'c'], active: 'b', close: 'a', left: ['b', 'c'], next: 'b' },
    { open: ['a'], active: 'a', close: 'a', left: [], next: null },
    { open: ['a', 'b'], active: 'b', close: 'x', left: ['a', 'b'], next: 'b' },
  ])('closing $close of $open with $active active leaves $left, active $next', async (c) => {
    for (const name of c.open) disk.set(`/p/${name}`, name);
    const { result } = await openAll(...c.open.map((n) => `/p/${n}`));
    act(() => result.current.setActiveFilePath(`/p/${c.active}`));
    act(() => result.current.handleFileClose(`/p/${c.close}`));
    expect(result.current.openFiles.map((f) => f.name)).toEqual(c.left);
    expect(result.current.activeFilePath).toBe(c.next && `/p/${c.next}`);
  });

  it('disposes the buffer of a closed file, so opening it again reads the disk', async () => {
    disk.set('/p/a.txt', 'old');
    const { result } = await openAll('/p/a.txt');
    const dispose = vi.fn();
    liveBuffers.attach('/p/a.txt', { text: () => 'unsaved', version: () => 2, dispose });
    act(() => liveBuffers.edited('/p/a.txt'));
    act(() => result.current.handleFileClose('/p/a.txt'));
    expect(dispose).toHaveBeenCalledOnce();
    expect(liveBuffers.get('/p/a.txt')).toBeUndefined();

    disk.set('/p/a.txt', 'new');
    await act(() => result.current.handleFileSelect('/p/a.txt'));
    expect(result.current.activeFile).toMatchObject({ content: 'new', modified: false });
  });
});

describe('saving', () => {
  it('writes exactly the buffer and clears the mark; an edit back to the disk text is no change', async () => {
    disk.set('/p/a.txt', 'one');
    const { result } = await openAll('/p/a.txt');
    act(() => result.current.handleContentChange('/p/a.txt', 'one\n二\r\n'));
    expect(result.current.activeFile?.modified).toBe(true);
    const version = result.current.diskVersion;
    await act(() => result.current.handleSaveCurrentFile());
    expect(writes).toEqual([['/p/a.txt', 'one\n二\r\n']]);
    expect(result.current.activeFile?.modified).toBe(false);
    // the diff gutter follows the file on disk
    expect(result.current.diskVersion).not.toBe(version);

    act(() => result.current.handleContentChange('/p/a.txt', 'x'));
    act(() => result.current.handleContentChange('/p/a.txt', 'one\n二\r\n'));
    expect(result.current.activeFile?.modified).toBe(false);
  });

  it('keeps the mark, tells the user and passes the error on when the write fails', async () => {
    disk.set('/p/readonly-dir/a.txt', 'a');
    const { result } = await openAll('/p/readonly-dir/a.txt');
    act(() => result.current.handleContentChange('/p/readonly-dir/a.txt', 'b'));
    let failure: unknown;
    await act(() =>
      result.current.handleFileSave('/p/readonly-dir/a.txt').catch((error) => (failure = error)),
    );
    expect(failure).toBe('写入文件失败: Permission denied (os error 13)');
    expect(result.current.activeFile).toMatchObject({ content: 'b', modified: true });
    expect(onSaveFailed).toHaveBeenCalledWith(
      '保存“a.txt”失败: 写入文件失败: Permission denied (os error 13)',
    );
  });

  it('tells when the saves under way have ended (a close waits for them)', async () => {
    disk.set('/p/a.txt', 'a');
    const { result } = await openAll('/p/a.txt');
    act(() => result.current.handleContentChange('/p/a.txt', 'b'));
    let release!: () => void;
    writeGate = new Promise((r) => (release = r));
    let saved!: Promise<boolean>;
    let settled = false;
    await act(async () => {
      saved = result.current.handleFileSave('/p/a.txt');
      void result.current.savesSettled().then(() => (settled = true));
      await vi.waitFor(() => expect(fileService.writeFile).toHaveBeenCalled());
    });
    expect(settled).toBe(false);
    await act(async () => {
      release();
      await saved;
    });
    await vi.waitFor(() => expect(settled).toBe(true));
    expect(result.current.activeFile?.modified).toBe(false);
  });

  it('writes back the byte-order mark and the line endings the editor does not show', async () => {
    disk.set('/p/a.txt', '\uFEFFone\r\ntwo\nthree\r\n');
    const { result } = await openAll('/p/a.txt');
    // the editor gets the text without the mark, and gives it back with one kind of ending
    expect(result.current.activeFile?.content).toBe('one\r\ntwo\nthree\r\n');
    act(() => result.current.handleContentChange('/p/a.txt', 'one\ntwo\nthree\n'));
    expect(result.current.activeFile?.modified).toBe(false);
    let text = 'one\ntwo!\nthree\nfour\n';
    liveBuffers.attach('/p/a.txt', { text: () => text, version: () => 1, dispose: vi.fn() });
    act(() => liveBuffers.edited('/p/a.txt'));
    await act(() => result.current.handleSaveCurrentFile());
    expect(writes).toEqual([['/p/a.txt', '\uFEFFone\r\ntwo!\nthree\r\nfour\r\n']]);
    expect(result.current.activeFile).toMatchObject({ modified: false, content: text });
    // the written text is the new baseline: saving again asks nothing and writes the same
    text = 'one\ntwo!\nthree\nfour\nfive';
    act(() => liveBuffers.edited('/p/a.txt'));
    await act(() => result.current.handleSaveCurrentFile());
    expect(confirmOverwrite).not.toHaveBeenCalled();
    expect(writes.at(-1)).toEqual(['/p/a.txt', '\uFEFFone\r\ntwo!\nthree\r\nfour\r\nfive']);
  });

  it('keeps edits typed during the write marked (page text and editor buffer)', async () => {
    disk.set('/p/a.txt', 'a');
    disk.set('/p/b.txt', 'b');
    const { result } = await openAll('/p/a.txt', '/p/b.txt');
    let release!: () => void;

    // Without an editor buffer: a change of the page text during the write.
    act(() => result.current.handleContentChange('/p/a.txt', 'a1'));
    writeGate = new Promise((r) => (release = r));
    let saved = result.current.handleFileSave('/p/a.txt');
    await act(async () => {
      await vi.waitFor(() => expect(fileService.writeFile).toHaveBeenCalledTimes(1));
      result.current.handleContentChange('/p/a.txt', 'a12');
      release();
      await saved;
    });
    expect(writes).toEqual([['/p/a.txt', 'a1']]);
    expect(byPath(result.current.openFiles, '/p/a.txt')).toMatchObject({
      content: 'a12',
      modified: true,
    });

    // With an editor buffer: its version moves on during the write.
    let text = 'b1';
    let version = 1;
    const buffer: LiveBuffer = { text: () => text, version: () => version, dispose: vi.fn() };
    liveBuffers.attach('/p/b.txt', buffer);
    act(() => liveBuffers.edited('/p/b.txt'));
    writeGate = new Promise((r) => (release = r));
    saved = result.current.handleFileSave('/p/b.txt');
    await act(async () => {
      await vi.waitFor(() => expect(fileService.writeFile).toHaveBeenCalledTimes(2));
      text = 'b12';
      version = 2;
      liveBuffers.edited('/p/b.txt');
      release();
      await saved;
    });
    expect(writes.at(-1)).toEqual(['/p/b.txt', 'b1']);
    expect(byPath(result.current.openFiles, '/p/b.txt').modified).toBe(true);

    // Saved again without typing, the mark clears and the page text follows the buffer.
    await act(() => result.current.handleFileSave('/p/b.txt'));
    expect(writes.at(-1)).toEqual(['/p/b.txt', 'b12']);
    expect(byPath(result.current.openFiles, '/p/b.txt')).toMatchObject({
      content: 'b12',
      modified: false,
    });
  });

  it('saves all: writes only modified text files, never clean ones, images or placeholders', async () => {
    disk.set('/p/mod.ts', 'm');
    disk.set('/p/clean.ts', 'c');
    const { result } = await openAll('/p/mod.ts', '/p/clean.ts', '/p/pic.png', '/p/bad.bin');
    act(() => {
      result.current.handleContentChange('/p/mod.ts', 'm2');
      result.current.handleContentChange('/p/pic.png', 'text');
      result.current.handleContentChange('/p/bad.bin', 'text');
    });
    await act(async () => {
      for (const file of result.current.openFiles) await result.current.handleFileSave(file.path);
    });
    expect(writes).toEqual([['/p/mod.ts', 'm2']]);
    expect(result.current.openFiles.map((f) => f.modified)).toEqual([false, false, false, false]);
  });
});

describe('files changed on disk', () => {
  it('shows the new text in an unmodified tab and leaves a modified one alone', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    disk.set('/p/clean.txt', 'v1');
    disk.set('/p/edit.txt', 'v1');
    const { result } = await openAll('/p/edit.txt', '/p/clean.txt');
    act(() => result.current.handleContentChange('/p/edit.txt', 'mine'));
    disk.set('/p/clean.txt', 'agent wrote this');
    disk.set('/p/edit.txt', 'agent wrote this');

    const version = result.current.diskVersion;
    await act(() => vi.advanceTimersByTimeAsync(DISK_CHECK_INTERVAL_MS));
    expect(byPath(result.current.openFiles, '/p/clean.txt')).toMatchObject({
      content: 'agent wrote this',
      modified: false,
    });
    expect(result.current.diskVersion).not.toBe(version);
    await act(async () => window.dispatchEvent(new Event('focus')));
    expect(byPath(result.current.openFiles, '/p/edit.txt')).toMatchObject({
      content: 'mine',
      modified: true,
    });
  });

  it('asks before a save overwrites a file changed since it was read', async () => {
    disk.set('/p/a.txt', 'v1');
    const { result } = await openAll('/p/a.txt');
    act(() => result.current.handleContentChange('/p/a.txt', 'mine'));
    disk.set('/p/a.txt', 'theirs');

    vi.mocked(confirmOverwrite).mockResolvedValueOnce(false);
    await act(() => result.current.handleSaveCurrentFile());
    expect(confirmOverwrite).toHaveBeenCalledWith('a.txt');
    expect(disk.get('/p/a.txt')).toBe('theirs');
    expect(result.current.activeFile?.modified).toBe(true);

    await act(() => result.current.handleSaveCurrentFile());
    expect(confirmOverwrite).toHaveBeenCalledTimes(2);
    expect(disk.get('/p/a.txt')).toBe('mine');
    expect(result.current.activeFile?.modified).toBe(false);

    // Our own write is the new baseline: the next save does not ask.
    act(() => result.current.handleContentChange('/p/a.txt', 'mine 2'));
    await act(() => result.current.handleSaveCurrentFile());
    expect(confirmOverwrite).toHaveBeenCalledTimes(2);
  });
});
