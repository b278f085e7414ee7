import { vi } from 'vitest';
import type { NativeInternals } from '../platform/bridge';

// Installs the shell's internal bridge object with a scripted `invoke`.
export function installFakeBridge(invoke: (cmd: string, args?: unknown) => Promise<unknown>) {
  const bridge = {
    invoke: vi.fn(invoke),
    listen: vi.fn(async () => 1),
    unlisten: vi.fn(),
    deliver: vi.fn(),
  } satisfies NativeInternals;
  window.__WRENHAVEN_INTERNALS__ = bridge;
  return bridge;
}

export function removeFakeBridge() {
  delete window.__WRENHAVEN_INTERNALS__;
  delete window.__WRENHAVEN__;
}

// Silences and records the console.
export function spyConsole() {
  return {
    log: vi.spyOn(console, 'log').mockImplementation(() => {}),
    debug: vi.spyOn(console, 'debug').mockImplementation(() => {}),
    warn: vi.spyOn(console, 'warn').mockImplementation(() => {}),
    error: vi.spyOn(console, 'error').mockImplementation(() => {}),
  };
}
