import { baseName, isSameOrInside } from '../services/workspacePaths';
import type { EditorFile } from '../types/editor';

// The path `path` takes when `from` becomes `to`, or null when it is not affected.
export function movedPath(path: string, from: string, to: string): string | null {
  if (path === from) return to;
  if (!isSameOrInside(path, from)) return null;
  return to + path.slice(from.length);
}

export interface OpenFilesState {
  openFiles: EditorFile[];
  activeFilePath: string | null;
}

// After a rename or move of a file or folder: every open file at or under `from` follows it.
export function repointOpenFiles(state: OpenFilesState, from: string, to: string): OpenFilesState {
  const openFiles = state.openFiles.map((file) => {
    const path = movedPath(file.path, from, to);
    return path === null ? file : { ...file, path, name: baseName(path) };
  });
  const active = state.activeFilePath;
  const activeFilePath = active === null ? null : (movedPath(active, from, to) ?? active);
  return { openFiles, activeFilePath };
}

// After a delete: files at or under `path` close; a closed active file hands over to the last
// one left.
export function closeDeleted(state: OpenFilesState, path: string): OpenFilesState {
  const openFiles = state.openFiles.filter((file) => !isSameOrInside(file.path, path));
  const active = state.activeFilePath;
  if (active === null || !isSameOrInside(active, path))
    return { openFiles, activeFilePath: active };
  return { openFiles, activeFilePath: openFiles.at(-1)?.path ?? null };
}
