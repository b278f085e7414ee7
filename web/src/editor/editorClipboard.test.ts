import { afterEach, expect, it, vi } from 'vitest';
import { editorClipboardService } from './editorClipboard';

afterEach(() => vi.unstubAllGlobals());

function stubClipboard(readText: () => Promise<string>) {
  const clipboard = { writeText: vi.fn(async () => {}), readText: vi.fn(readText) };
  vi.stubGlobal('navigator', { clipboard });
  return clipboard;
}

it('reads and writes the system clipboard; texts of a kind stay in the page', async () => {
  const clipboard = stubClipboard(async () => 'from the system');
  const service = editorClipboardService();
  await service.writeText('复制的文本');
  expect(clipboard.writeText).toHaveBeenCalledWith('复制的文本');
  expect(await service.readText()).toBe('from the system');

  await service.writeText('kept', 'selection');
  expect(clipboard.writeText).toHaveBeenCalledTimes(1);
  expect(await service.readText('selection')).toBe('kept');
  expect(await service.readText('other')).toBe('');
});

it('a refused read gives an empty text and a refused write an error in the console', async () => {
  const clipboard = stubClipboard(async () => {
    throw new DOMException('denied', 'NotAllowedError');
  });
  clipboard.writeText.mockRejectedValueOnce(new DOMException('denied', 'NotAllowedError'));
  const error = vi.spyOn(console, 'error').mockImplementation(() => {});
  const service = editorClipboardService();
  expect(await service.readText()).toBe('');
  await service.writeText('x');
  expect(error).toHaveBeenCalledWith('[editor] 写入剪贴板失败:', expect.any(DOMException));
  error.mockRestore();
});
