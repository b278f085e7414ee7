import { invoke } from './bridge';

const op = <T>(name: string, args: Record<string, unknown> = {}) =>
  invoke<T>(`plugin:path|${name}`, args);

export const homeDir = () => op<string>('home_dir');
export const join = (...paths: string[]) => op<string>('join', { paths });
export const dirname = (path: string) => op<string>('dirname', { path });
export const basename = (path: string, ext?: string) => op<string>('basename', { path, ext });
export const extname = (path: string) => op<string>('extname', { path });
export const normalize = (path: string) => op<string>('normalize', { path });
export const isAbsolute = (path: string) => op<boolean>('is_absolute', { path });
export const resolve = (...paths: string[]) => op<string>('resolve', { paths });

// The user's documents folder (XDG); rejects when none is configured.
export const documentDir = () => op<string>('resolve_directory', { directory: 'document' });
