import { invoke, isNativeHost, listen, type UnlistenFn } from '../platform/bridge';

export type { UnlistenFn };

// The shell's one terminal: four commands and the output event.
export const terminalService = {
  native: () => isNativeHost(),
  listenOutput: (onChunk: (text: string) => void): Promise<UnlistenFn> =>
    listen<string>('terminal-output', (event) => onChunk(event.payload)),
  start: (rows: number, cols: number, cwd: string | null) =>
    invoke('terminal_start', { rows, cols, cwd }),
  write: (data: string) => invoke('terminal_write', { data }),
  resize: (rows: number, cols: number) => invoke('terminal_resize', { rows, cols }),
  kill: () => invoke('terminal_kill'),
  // The shell's own event hold, when it has one: while held, the output waits in the shell.
  holdOutput: (hold: boolean) => window.__WRENHAVEN_INTERNALS__?.holdEvents?.(hold),
};
