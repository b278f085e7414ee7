import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { spyConsole } from '../../test/fakeBridge';
import type { EditorFile } from '../../types/editor';
import { useUnsavedEditsGuard } from './useUnsavedEditsGuard';

const file = (path: string, modified: boolean) =>
  ({ path, name: path.split('/').pop(), modified }) as EditorFile;

let files: EditorFile[];
let guard: ReturnType<typeof useUnsavedEditsGuard>;
const saveFile = vi.fn(async (path: string) => {
  files = files.map((f) => (f.path === path ? { ...f, modified: false } : f));
});

function Harness() {
  guard = useUnsavedEditsGuard({ readOpenFiles: () => files, saveFile });
  return <>{guard.dialog}</>;
}

beforeEach(() => {
  spyConsole();
  saveFile.mockClear();
  files = [file('/w/app/a.ts', true), file('/w/app/b.ts', false), file('/w/app2/c.ts', true)];
  render(<Harness />);
});

async function answer(start: () => Promise<boolean>, button: string | null) {
  let outcome: Promise<boolean> = Promise.resolve(false);
  act(() => {
    outcome = start();
  });
  if (button) fireEvent.click(await screen.findByText(button));
  let result = false;
  await act(async () => {
    result = await outcome;
  });
  return result;
}

describe('before closing every open file', () => {
  it.each([
    ['取消', false, 0],
    ['不保存', true, 0],
    ['全部保存', true, 2],
  ])('%s gives %s', async (button, proceeds, saves) => {
    const result = await answer(() => guard.settleUnsavedEdits(), button);
    expect(result).toBe(proceeds);
    expect(saveFile).toHaveBeenCalledTimes(saves);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('asks nothing when nothing is modified', async () => {
    files = [file('/w/app/b.ts', false)];
    expect(await answer(() => guard.settleUnsavedEdits(), null)).toBe(true);
  });

  it.each([
    ['a failed write', () => Promise.reject('写入文件失败: disk full')],
    ['a save the user declined', async () => undefined],
  ])('keeps everything after %s', async (_, save) => {
    saveFile.mockImplementationOnce(save);
    expect(await answer(() => guard.settleUnsavedEdits(), '全部保存')).toBe(false);
  });
});

it('before deleting, counts only modified files at or below the path', async () => {
  let asked: Promise<boolean> = Promise.resolve(true);
  act(() => {
    asked = guard.confirmDeleteEdits('/w/app');
  });
  const dialog = await screen.findByRole('dialog');
  expect(dialog).toHaveTextContent('a.ts 有未保存的更改');
  expect(dialog).not.toHaveTextContent('c.ts');
  fireEvent.click(screen.getByText('取消'));
  expect(await act(() => asked)).toBe(false);
  expect(await answer(() => guard.confirmDeleteEdits('/w/app'), '删除')).toBe(true);
  expect(await answer(() => guard.confirmDeleteEdits('/w/app/b.ts'), null)).toBe(true);
});

it('a new question answers the one shown with 取消, so its caller goes on', async () => {
  let deleting: Promise<boolean> = Promise.resolve(true);
  act(() => {
    deleting = guard.confirmDeleteEdits('/w/app');
  });
  await screen.findByRole('dialog');
  const closing = answer(() => guard.settleUnsavedEdits(), '不保存');
  expect(await act(() => deleting)).toBe(false);
  expect(await closing).toBe(true);
});
