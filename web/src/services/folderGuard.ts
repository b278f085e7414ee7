import { fileService } from './fileService';
import { firstFreePath } from './workspacePaths';

// The shell's create and copy commands make missing parent folders, so creating inside a
// project folder that was deleted would bring it back, empty: refused instead.
export async function requireFolder(folder: string): Promise<void> {
  if (!(await fileService.pathExists(folder))) throw new Error(`文件夹不存在: ${folder}`);
}

// Where a new or pasted entry named `name` goes in `folder`, which must still exist.
export async function freePathIn(folder: string, name: string, isFolder = false): Promise<string> {
  await requireFolder(folder);
  return firstFreePath(folder, name, (path) => fileService.pathExists(path), isFolder);
}
