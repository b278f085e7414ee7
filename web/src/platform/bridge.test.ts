import { afterEach, describe, expect, it } from 'vitest';
import { fakeNativeHost, removeNativeHost } from '../test/fakeNativeHost';
import { invoke } from './bridge';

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
