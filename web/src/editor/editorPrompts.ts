import { ask } from '../platform/dialog';
import { isNativeHost } from '../platform';

// Asked before a save would overwrite a file that changed on disk since it was read.
export async function confirmOverwrite(name: string): Promise<boolean> {
  const text = `文件“${name}”在打开后已被其他程序修改。仍要用编辑器中的内容覆盖它吗？`;
  if (!isNativeHost()) return window.confirm(text);
  return ask(text, { title: '文件已更改', kind: 'warning', okLabel: '覆盖', cancelLabel: '取消' });
}
