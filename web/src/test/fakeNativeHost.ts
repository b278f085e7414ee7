import { vi } from 'vitest';

type Handler = (args: Record<string, unknown>) => unknown;

// Installs a stand-in for the shell's bridge; each command answers through its handler, and an
// unknown command fails as the shell would. Returns the invoke mock.
export function fakeNativeHost(handlers: Record<string, Handler>) {
  const invoke = vi.fn(async (cmd: string, args: Record<string, unknown> = {}) => {
    const handler = handlers[cmd];
    if (!handler) throw `command ${cmd} not found`;
    return handler(args);
  });
  window.__WRENHAVEN_INTERNALS__ = {
    invoke: invoke as never,
    listen: async () => 0,
    unlisten: () => undefined,
    deliver: () => undefined,
  };
  return invoke;
}

export function removeNativeHost(): void {
  delete window.__WRENHAVEN_INTERNALS__;
  delete window.__WRENHAVEN__;
}

// The lines the page wrote to the shell log.
export function loggedLines(invoke: ReturnType<typeof fakeNativeHost>): string[] {
  return invoke.mock.calls
    .filter(([cmd]) => cmd === 'write_app_log')
    .map(([, args]) => String((args as { message: string }).message));
}
