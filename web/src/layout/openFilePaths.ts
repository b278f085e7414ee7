import type { EditorFile } from '../types/editor';

// Paths here are POSIX: "/" is the one separator and "\" an ordinary character of a name.

export const lastComponent = (path: string): string => path.slice(path.lastIndexOf('/') + 1);

export const isSameOrUnder = (path: string, root: string): boolean =>
  path === root || path.startsWith(root.endsWith('/') ? root : root + '/');

// The path `path` takes when `from` becomes `to`, or null when it is not affected.
export function movedPath(path: string, from: string, to: string): string | null {
  if (path === from) return to;
  if (!isSameOrUnder(path, from)) return null;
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
    return path === null ? file : { ...file, path, name: lastComponent(path) };
  });
  const active = state.activeFilePath;
  const activeFilePath = active === null ? null : (movedPath(active, from, to) ?? active);
  return { openFiles, activeFilePath };
}

// After a delete: files at or under `path` close; a closed active file hands over to the last
// one left.
export function closeDeleted(state: OpenFilesState, path: string): OpenFilesState {
  const openFiles = state.openFiles.filter((file) => !isSameOrUnder(file.path, path));
  const active = state.activeFilePath;
  if (active === null || !isSameOrUnder(active, path)) return { openFiles, activeFilePath: active };
  return { openFiles, activeFilePath: openFiles.at(-1)?.path ?? null };
}

// The first free "<folder>/<base>", "<folder>/<base>-1", "<folder>/<base>-2", …
export async function firstFreePath(
  folder: string,
  base: string,
  exists: (path: string) => Promise<boolean>,
): Promise<string> {
  const root = folder.endsWith('/') && folder.length > 1 ? folder.slice(0, -1) : folder;
  let candidate = `${root}/${base}`;
  for (let n = 1; await exists(candidate); n++) candidate = `${root}/${base}-${n}`;
  return candidate;
}
