import { act, renderHook, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { INITIAL_APP_SETTINGS, settingsService } from '../services/settingsService';
import {
  getLastActiveProject,
  getSetting,
  listProjects,
  putProject,
  setLastActiveProject,
  setSetting,
} from '../store';
import { spyConsole } from '../test/fakeBridge';
import { freshDatabase } from '../test/freshDatabase';
import { fakeNativeHost, loggedLines, removeNativeHost } from '../test/fakeNativeHost';
import type { EditorFile } from '../types/editor';
import type { AppSettings } from '../types/settings';
import { useProjects, type UseProjectsOptions } from './useProjects';

const HOME = '/home/u';

// A small disk of folders (and marker files) behind the shell's commands.
let disk: Set<string>;
let documents: string | null;
let invoke: ReturnType<typeof fakeNativeHost>;

const listing = (folder: string) =>
  [...disk]
    .filter((p) => p.startsWith(folder + '/') && !p.slice(folder.length + 1).includes('/'))
    .map((p) => ({ name: p.slice(folder.length + 1), path: p, is_dir: true, children: null }));

beforeEach(async () => {
  spyConsole();
  await freshDatabase();
  disk = new Set([HOME]);
  documents = null;
  invoke = fakeNativeHost({
    path_exists: ({ path }) => disk.has(path as string),
    create_directory: ({ path }) => void disk.add(path as string),
    init_workspace_config: ({ workspacePath }) => {
      disk.add(`${workspacePath}/.wrenhaven`);
      return `${workspacePath}/.wrenhaven/settings.json`;
    },
    get_workspace_info: ({ path }) => ({ path, name: String(path).split('/').pop() }),
    list_directory: ({ path }) => listing(path as string),
    write_app_log: () => null,
    'plugin:path|home_dir': () => HOME,
    'plugin:path|resolve_directory': () => {
      if (documents === null) throw 'unknown path: document folder';
      return documents;
    },
  });
});

afterEach(() => {
  removeNativeHost();
  vi.restoreAllMocks();
});

function renderProjects(extra: Partial<UseProjectsOptions> = {}) {
  let openFiles: EditorFile[] = [{ path: '/x/a.ts', name: 'a.ts' } as EditorFile];
  let settings: AppSettings = INITIAL_APP_SETTINGS;
  const options = {
    setOpenFiles: vi.fn((next) => {
      openFiles = typeof next === 'function' ? next(openFiles) : next;
    }),
    setActiveFilePath: vi.fn(),
    setActiveActivity: vi.fn(),
    setSettings: vi.fn((next) => {
      settings = typeof next === 'function' ? next(settings) : next;
    }),
    backendPortRef: { current: 4808 },
    setCurrentSessionId: vi.fn(),
    restoreLastSession: vi.fn(),
    ...extra,
  } satisfies UseProjectsOptions;
  const hook = renderHook(() => useProjects(options));
  return { ...hook, options, openFiles: () => openFiles, settings: () => settings };
}

const commandsCalled = () =>
  invoke.mock.calls.map(([cmd]) => cmd).filter((cmd) => cmd !== 'write_app_log');

describe('openFolderByPath', () => {
  it('stores the project, makes it active and closes the open files, in order', async () => {
    disk.add('/w/app');
    disk.add('/w/app/.wrenhaven/skills');
    disk.add('/w/app/.wrenhaven/skills/review');
    disk.add('/w/app/.wrenhaven/skills/review/SKILL.md');
    await setSetting('lastSession:/w/app', '17');
    const { result, options, openFiles, settings } = renderProjects();
    await waitFor(() => expect(loggedLines(invoke)).toContain('No last active project to restore'));
    invoke.mockClear();

    let opened = false;
    await act(async () => {
      opened = await result.current.openFolderByPath('/w/app');
    });

    expect(opened).toBe(true);
    expect(commandsCalled().slice(0, 2)).toEqual(['init_workspace_config', 'get_workspace_info']);
    const [stored] = await listProjects();
    expect(stored).toMatchObject({ id: '/w/app', name: 'app', sortOrder: 0 });
    expect(new Date(stored.addedAt).toISOString()).toBe(stored.addedAt);
    expect(await getSetting('lastFolder', null)).toBe('/w/app');
    expect(await getLastActiveProject()).toBe('/w/app');
    expect(result.current.activeProjectPath).toBe('/w/app');
    expect(result.current.workspaceName).toBe('app');
    expect(openFiles()).toEqual([]);
    expect(options.setActiveFilePath).toHaveBeenCalledWith(null);
    expect(options.setActiveActivity).toHaveBeenCalledWith('explorer');
    expect(settings().skills.map((s) => s.path)).toEqual(['/w/app/.wrenhaven/skills/review']);
    expect(options.setCurrentSessionId).toHaveBeenCalledWith('17');

    // A second project gets the next sortOrder; opening a known one adds nothing and no skill twice.
    disk.add('/w/lib');
    await act(() => result.current.openFolderByPath('/w/lib'));
    await act(() => result.current.openFolderByPath('/w/app'));
    expect((await listProjects()).map((p) => [p.id, p.sortOrder])).toEqual([
      ['/w/app', 0],
      ['/w/lib', 1],
    ]);
    expect(result.current.projects.map((p) => p.id)).toEqual(['/w/app', '/w/lib']);
    expect(settings().skills).toHaveLength(1);
  });

  it('reports a failure as false and keeps what was done before it', async () => {
    disk.add('/w/x');
    vi.spyOn(settingsService, 'scanSkillsDir').mockRejectedValueOnce(new Error('scan failed'));
    const { result } = renderProjects();
    let opened = true;
    await act(async () => {
      opened = await result.current.openFolderByPath('/w/x');
    });
    expect(opened).toBe(false);
    expect(result.current.activeProjectPath).toBe('/w/x');
    expect(await getLastActiveProject()).toBe('/w/x');
    expect(console.error).toHaveBeenCalledWith('[App] 打开文件夹失败:', expect.any(Error));
  });
});

describe('handleCreateProject', () => {
  it.each([
    ['no documents folder', null, `${HOME}/Documents/WrenHaven`],
    ['the documents folder', `${HOME}/文档`, `${HOME}/文档/WrenHaven`],
    ['a documents folder switched off (the home folder)', HOME, `${HOME}/Documents/WrenHaven`],
  ])('with %s, two creations give 未命名项目 and 未命名项目-1', async (_, docs, base) => {
    documents = docs;
    const { result, openFiles } = renderProjects();
    await act(() => result.current.handleCreateProject());
    await act(() => result.current.handleCreateProject());

    expect(result.current.projects.map((p) => [p.id, p.name, p.sortOrder])).toEqual([
      [`${base}/未命名项目`, '未命名项目', 0],
      [`${base}/未命名项目-1`, '未命名项目-1', 1],
    ]);
    expect(disk.has(`${base}/未命名项目-1/.wrenhaven`)).toBe(true);
    expect(result.current.activeProjectPath).toBe(`${base}/未命名项目-1`);
    expect(await getLastActiveProject()).toBe(`${base}/未命名项目-1`);
    expect(openFiles()).toHaveLength(1);
  });
});

describe('the last active project', () => {
  const seed = async (...paths: string[]) => {
    for (const [i, id] of paths.entries()) {
      await putProject({ id, name: id.split('/').pop()!, sortOrder: i, addedAt: '' });
      disk.add(id);
    }
  };

  it('comes back at the next start, with its conversation', async () => {
    await seed('/w/app', '/w/lib');
    await setLastActiveProject('/w/lib');
    const { result, options } = renderProjects();
    await waitFor(() => expect(result.current.activeProjectPath).toBe('/w/lib'));
    expect(result.current.projects.map((p) => p.id)).toEqual(['/w/app', '/w/lib']);
    expect(options.setActiveActivity).toHaveBeenCalledWith('explorer');
    expect(options.restoreLastSession).toHaveBeenCalledWith('/w/lib');
    expect(loggedLines(invoke)).toContain('Restoring active project: /w/lib');
  });

  it('is cleared by removing the active project, so it never comes back', async () => {
    await seed('/w/app');
    await setLastActiveProject('/w/app');
    const first = renderProjects();
    await waitFor(() => expect(first.result.current.activeProjectPath).toBe('/w/app'));
    await act(() => first.result.current.handleRemoveProject('/w/app'));
    expect(first.result.current.activeProjectPath).toBeNull();
    expect(first.result.current.projects).toEqual([]);
    expect(first.openFiles()).toEqual([]);
    expect(await getLastActiveProject()).toBeNull();
    expect(disk.has('/w/app')).toBe(true);
    first.unmount();

    const second = renderProjects();
    await waitFor(() => expect(loggedLines(invoke)).toContain('No last active project to restore'));
    expect(second.result.current.activeProjectPath).toBeNull();
  });

  it.each([
    ['no longer in the list', async () => void disk.add('/w/gone')],
    [
      'listed but its folder is gone',
      async () => seed('/w/gone').then(() => disk.delete('/w/gone')),
    ],
  ])('is not restored when %s', async (_, arrange) => {
    await arrange();
    await setLastActiveProject('/w/gone');
    const { result, options } = renderProjects();
    await waitFor(() =>
      expect(loggedLines(invoke)).toContain('Last active project is no longer available: /w/gone'),
    );
    expect(result.current.activeProjectPath).toBeNull();
    expect(options.restoreLastSession).not.toHaveBeenCalled();
  });
});

describe('unsaved edits', () => {
  it('cancelling keeps the project, the open files and the list as they were', async () => {
    disk.add('/w/app');
    disk.add('/w/lib');
    const settle = vi.fn(async () => true);
    const { result, openFiles } = renderProjects({ settleUnsavedEdits: settle });
    await act(() => result.current.openFolderByPath('/w/app'));
    settle.mockClear();
    settle.mockResolvedValue(false);
    const before = openFiles();

    const outcomes: boolean[] = [];
    await act(async () => {
      outcomes.push(await result.current.openFolderByPath('/w/lib'));
      outcomes.push(await result.current.handleSetActiveProject('/w/lib'));
      outcomes.push(await result.current.handleRemoveProject('/w/app'));
    });

    expect(outcomes).toEqual([false, false, false]);
    expect(settle).toHaveBeenCalledTimes(3);
    expect(result.current.activeProjectPath).toBe('/w/app');
    expect(result.current.projects.map((p) => p.id)).toEqual(['/w/app']);
    expect(openFiles()).toBe(before);
    expect(await getLastActiveProject()).toBe('/w/app');
  });

  it('activating the active project, or removing another one, asks nothing and closes nothing', async () => {
    disk.add('/w/app');
    disk.add('/w/lib');
    const settle = vi.fn(async () => true);
    const { result, openFiles, options } = renderProjects({ settleUnsavedEdits: settle });
    await act(() => result.current.openFolderByPath('/w/lib'));
    await act(() => result.current.openFolderByPath('/w/app'));
    settle.mockClear();
    vi.mocked(options.setOpenFiles).mockClear();

    await act(() => result.current.handleSetActiveProject('/w/app'));
    await act(() => result.current.handleRemoveProject('/w/lib'));
    await act(() => result.current.openFolderByPath('/w/app'));

    expect(settle).not.toHaveBeenCalled();
    expect(options.setOpenFiles).not.toHaveBeenCalled();
    expect(result.current.activeProjectPath).toBe('/w/app');
    expect(result.current.projects.map((p) => p.id)).toEqual(['/w/app']);
    expect(openFiles()).toHaveLength(0);
  });
});

it('folds refresh calls within 300 ms into one reload and ignores changes inside .git', async () => {
  vi.useFakeTimers();
  try {
    const { result } = renderProjects();
    act(() => {
      result.current.refreshFileTree();
      result.current.refreshFileTree('/w/app');
    });
    await act(() => vi.advanceTimersByTimeAsync(250));
    act(() => result.current.refreshFileTree());
    await act(() => vi.advanceTimersByTimeAsync(299));
    expect(result.current.projectRefreshKey).toBe(0);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(result.current.projectRefreshKey).toBe(1);
    expect(result.current.projectRefreshChanges).toBeNull(); // anything may have changed

    act(() => result.current.refreshFileTree(['/w/app/.git/index.lock', '/w/app/.git/HEAD']));
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(result.current.projectRefreshKey).toBe(1);
    act(() => {
      result.current.refreshFileTree(['/w/app/.git/index', '/w/app/src/new.ts']);
      result.current.refreshFileTree(['/w/app/b.txt']);
    });
    await act(() => vi.advanceTimersByTimeAsync(300));
    expect(result.current.projectRefreshKey).toBe(2);
    // only watchers asked: the reload learns where
    expect(result.current.projectRefreshChanges).toEqual(['/w/app/src/new.ts', '/w/app/b.txt']);
    act(() => {
      result.current.refreshFileTree(['/w/app/c.txt']);
      result.current.refreshFileTree();
    });
    await act(() => vi.advanceTimersByTimeAsync(300));
    expect(result.current.projectRefreshKey).toBe(3);
    expect(result.current.projectRefreshChanges).toBeNull();
  } finally {
    vi.useRealTimers();
  }
});
