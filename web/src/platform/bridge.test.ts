import { afterEach, describe, expect, it, vi } from 'vitest';
import { fakeNativeHost, removeNativeHost } from '../test/fakeNativeHost';
import { holdFreedMemory, invoke, type NativeInternals } from './bridge';

describe('holdFreedMemory', () => {
  afterEach(() => {
    delete window.__WRENHAVEN_INTERNALS__;
  });

  it('asks the shell again only when half of the lease has run out', () => {
    const hold = vi.fn();
    window.__WRENHAVEN_INTERNALS__ = { holdFreedMemory: hold } as unknown as NativeInternals;
    // frames 16 ms apart over 2.5 s: a lease of 2 s asked for at 0, 1008 and 2016 ms
    for (let t = 0; t <= 2500; t += 16) holdFreedMemory(1_000_000 + t);
    expect(hold.mock.calls).toEqual([[2000], [2000], [2000]]);
    // after a quiet spell the first frame asks at once
    holdFreedMemory(1_010_000);
    expect(hold).toHaveBeenCalledTimes(4);
  });

  it('does nothing without a shell, or with one that cannot hold memory', () => {
    expect(() => holdFreedMemory(2_000_000)).not.toThrow();
    window.__WRENHAVEN_INTERNALS__ = {} as NativeInternals;
    expect(() => holdFreedMemory(3_000_000)).not.toThrow();
  });
});

describe('invoke', () => {
  afterEach(removeNativeHost);

  it('hands the shell the name and arguments as given and its answer back', async () => {
    const host = fakeNativeHost({
      list_directory_tree: () => [],
      stop_backend: () => null,
      'plugin:app|name': () => 'wh',
    });
    await expect(invoke('list_directory_tree', { path: '/p', maxDepth: 3 })).resolves.toEqual([]);
    await expect(invoke('stop_backend')).resolves.toBeNull();
    await expect(invoke<string>('plugin:app|name')).resolves.toBe('wh');
    expect(host.mock.calls).toEqual([
      ['list_directory_tree', { path: '/p', maxDepth: 3 }],
      ['stop_backend', {}],
      ['plugin:app|name', {}],
    ]);
  });

  // Never run: the typecheck refuses each call against the command list.
  async function mistyped() {
    // @ts-expect-error a name that is no command
    await invoke('read_fil', { path: '/p' });
    // @ts-expect-error a missing argument
    await invoke('list_directory_tree', { path: '/p' });
    // @ts-expect-error an argument of the wrong type
    await invoke('git_log', { cwd: '/w', count: '20' });
    // @ts-expect-error a command that takes arguments called without them
    await invoke('read_file');
    // @ts-expect-error an answer read as another type
    const pid: string = await invoke('start_backend', { workspacePath: '/w', port: 4808 });
    return pid;
  }
  void mistyped;
});
