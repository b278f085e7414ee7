import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CLOSE_REQUESTED_EVENT } from '../platform/window';
import { spyConsole } from '../test/fakeBridge';
import { fakeNativeHost, removeNativeHost } from '../test/fakeNativeHost';
import type { EditorFile } from '../types/editor';
import { useUnsavedEditsGuard } from '../components/explorer/useUnsavedEditsGuard';
import { useWindowCloseGuard } from './useWindowCloseGuard';

let files: EditorFile[];
let invoke: ReturnType<typeof fakeNativeHost>;
let closeListeners: ((payload: unknown) => void)[];
const saveFile = vi.fn(async (path: string) => {
  files = files.map((f) => (f.path === path ? { ...f, modified: false } : f));
});

function Harness() {
  const guard = useUnsavedEditsGuard({ readOpenFiles: () => files, saveFile });
  useWindowCloseGuard(guard.settleUnsavedEdits);
  return <>{guard.dialog}</>;
}

// What the shell does on a close request: hands it to the page's listeners at once.
const requestClose = () => act(() => closeListeners.forEach((listener) => listener(null)));
const destroyed = () => invoke.mock.calls.filter(([cmd]) => cmd === 'plugin:window|destroy').length;

beforeEach(() => {
  spyConsole();
  saveFile.mockClear();
  files = [{ path: '/w/a.ts', name: 'a.ts', content: 'x', modified: true, language: 'TypeScript' }];
  invoke = fakeNativeHost({ 'plugin:window|destroy': () => null });
  closeListeners = [];
  window.__WRENHAVEN_INTERNALS__!.listen = async (event, listener) => {
    if (event === CLOSE_REQUESTED_EVENT) closeListeners.push(listener);
    return closeListeners.length;
  };
  render(<Harness />);
});

afterEach(() => removeNativeHost());

describe('a close request of the window', () => {
  it('closes at once when nothing is modified', async () => {
    files = [{ ...files[0], modified: false }];
    requestClose();
    await vi.waitFor(() => expect(destroyed()).toBe(1));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it.each([
    ['取消', 0, 0],
    ['不保存', 0, 1],
    ['全部保存', 1, 1],
  ])(
    'asks once, however often it comes; %s → %s saves, %s closes',
    async (button, saves, closes) => {
      requestClose();
      requestClose();
      expect(await screen.findAllByRole('dialog')).toHaveLength(1);
      fireEvent.click(screen.getByText(button));
      await act(async () => {
        await vi.waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
      });
      expect(saveFile).toHaveBeenCalledTimes(saves);
      await vi.waitFor(() => expect(destroyed()).toBe(closes));
    },
  );

  it('keeps the window when the save fails, and asks again on the next request', async () => {
    saveFile.mockRejectedValueOnce('写入文件失败: No such file or directory (os error 2)');
    requestClose();
    fireEvent.click(await screen.findByText('全部保存'));
    await act(async () => {
      await vi.waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    });
    expect(destroyed()).toBe(0);
    requestClose();
    expect(await screen.findByRole('dialog')).toHaveTextContent('a.ts 有未保存的更改');
  });
});
