import { invoke, isNativeHost, listen, type UnlistenFn } from '../../platform/bridge';

// The shell's one terminal: four commands and the output event.
export const terminalBridge = {
  native: () => isNativeHost(),
  listenOutput: (onChunk: (text: string) => void): Promise<UnlistenFn> =>
    listen<string>('terminal-output', (event) => onChunk(event.payload)),
  start: (rows: number, cols: number, cwd: string | null) =>
    invoke<null>('terminal_start', { rows, cols, cwd }),
  write: (data: string) => invoke<null>('terminal_write', { data }),
  resize: (rows: number, cols: number) => invoke<null>('terminal_resize', { rows, cols }),
  kill: () => invoke<null>('terminal_kill'),
};
