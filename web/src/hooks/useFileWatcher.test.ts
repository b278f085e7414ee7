import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, expect, it, vi, type MockInstance } from 'vitest';
import { fileService } from '../services/fileService';
import { spyConsole } from '../test/fakeBridge';
import type { TreeNode } from '../types/fileTree';
import { useFileWatcher, type FileWatcherOptions } from './useFileWatcher';

const node = (path: string): TreeNode => ({ name: path, path, isDir: false });

// Outside the shell every watch polls; the listing is scripted per folder.
let trees: Record<string, TreeNode[]>;
let listing: MockInstance<typeof fileService.listDirectoryTree>;

beforeEach(() => {
  spyConsole();
  vi.useFakeTimers();
  trees = {};
  listing = vi
    .spyOn(fileService, 'listDirectoryTree')
    .mockImplementation(async (path: string) => trees[path] ?? []);
});

afterEach(() => {
  fileService.unwatchAll();
  vi.restoreAllMocks();
  vi.useRealTimers();
});

const polledPaths = () => listing.mock.calls.map((call) => call[0]);
const tick = () => act(() => vi.advanceTimersByTimeAsync(3000));

it('reports changed paths, keeps its watch for a new callback and restarts on a new path', async () => {
  const first = vi.fn();
  const { rerender } = renderHook((props: FileWatcherOptions) => useFileWatcher(props), {
    initialProps: { workspacePath: '/a', onChange: first } as FileWatcherOptions,
  });
  await act(() => vi.advanceTimersByTimeAsync(0));
  expect(first).not.toHaveBeenCalled();

  const second = vi.fn();
  rerender({ workspacePath: '/a', onChange: second });
  trees['/a'] = [node('/a/new.txt')];
  await tick();
  expect(first).not.toHaveBeenCalled();
  expect(second).toHaveBeenCalledWith(['/a/new.txt']);
  expect(fileService._pollingTimers).toHaveLength(1);

  rerender({ workspacePath: '/b', onChange: second });
  await act(() => vi.advanceTimersByTimeAsync(0));
  listing.mockClear();
  await tick();
  expect(polledPaths()).toEqual(['/b']);
  expect(fileService._pollingTimers).toHaveLength(1);

  rerender({ workspacePath: '/b', onChange: second, enabled: false });
  await tick();
  expect(fileService._pollingTimers).toHaveLength(0);
});

it('stops a start that lands after the path changed', async () => {
  const stops = { a: vi.fn(), b: vi.fn() };
  const starts: Record<string, (stop: () => void) => void> = {};
  vi.spyOn(fileService, 'watchPath').mockImplementation(
    (path) => new Promise((resolve) => (starts[path] = resolve)),
  );
  const { rerender } = renderHook((props: FileWatcherOptions) => useFileWatcher(props), {
    initialProps: { workspacePath: '/a', onChange: vi.fn() },
  });
  rerender({ workspacePath: '/b', onChange: vi.fn() });
  await act(async () => {
    starts['/a'](stops.a);
    starts['/b'](stops.b);
  });
  expect(stops.a).toHaveBeenCalledTimes(1);
  expect(stops.b).not.toHaveBeenCalled();
});

it('removing one watcher stops the watches of the others too', async () => {
  const project = renderHook(() => useFileWatcher({ workspacePath: '/p', onChange: vi.fn() }));
  const config = renderHook(() =>
    useFileWatcher({ workspacePath: '/p/.wrenhaven', onChange: vi.fn() }),
  );
  await act(() => vi.advanceTimersByTimeAsync(0));
  expect(fileService._pollingTimers).toHaveLength(2);

  project.unmount();
  listing.mockClear();
  await tick();
  expect(fileService._pollingTimers).toHaveLength(0);
  expect(listing).not.toHaveBeenCalled();
  config.unmount();
});
