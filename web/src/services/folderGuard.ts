import { fileService } from './fileService';

// The shell's create and copy commands make missing parent folders, so creating inside a
// project folder that was deleted would bring it back, empty: refused instead.
export async function requireFolder(folder: string): Promise<void> {
  if (!(await fileService.pathExists(folder))) throw new Error(`文件夹不存在: ${folder}`);
}
