import type { CommandAnswer, CommandName, CommandParams, PluginOperation } from './commands';

// The page side of the native bridge: two globals injected by the shell at document start.

export interface NativeInternals {
  invoke(cmd: string, args?: unknown): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<number>;
  unlisten(event: string, id: number): void;
  deliver(batch: [string, unknown][]): void;
  // While held, the shell keeps events back (and its producers wait) instead of handing them
  // over faster than the page can use them.
  holdEvents?(hold: boolean): void;
}

export interface NativeEvent<T> {
  event: string;
  payload: T;
}

declare global {
  interface Window {
    __WRENHAVEN_INTERNALS__?: NativeInternals;
    __WRENHAVEN__?: Record<string, unknown>;
  }
}

export function isNativeHost(): boolean {
  return (
    typeof window !== 'undefined' &&
    (window.__WRENHAVEN_INTERNALS__ !== undefined || window.__WRENHAVEN__ !== undefined)
  );
}

function internals(): NativeInternals {
  const bridge = window.__WRENHAVEN_INTERNALS__;
  if (!bridge) throw new Error('native bridge is not available');
  return bridge;
}

// Calls a named command, typed by its entry in the command list, or a plug-in operation
// ("plugin:<service>|<operation>").
export function invoke<K extends CommandName>(
  cmd: K,
  ...args: CommandParams<K>
): Promise<CommandAnswer<K>>;
export function invoke<T>(cmd: PluginOperation, args?: Record<string, unknown>): Promise<T>;
export function invoke(cmd: string, args: Record<string, unknown> = {}): Promise<unknown> {
  return internals().invoke(cmd, args);
}

export type UnlistenFn = () => void;

// Listens to a native event; the returned function stops listening.
export async function listen<T>(
  event: string,
  handler: (event: NativeEvent<T>) => void,
): Promise<UnlistenFn> {
  const bridge = internals();
  const id = await bridge.listen(event, (payload) => handler({ event, payload: payload as T }));
  return () => bridge.unlisten(event, id);
}

export function emit(event: string, payload?: unknown): Promise<void> {
  return invoke('plugin:event|emit', { event, payload });
}
