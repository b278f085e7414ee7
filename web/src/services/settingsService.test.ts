import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AppDatabase, isProtectedApiKey } from '../store';
import { freshDatabase } from '../test/freshDatabase';
import { fakeNativeHost, removeNativeHost } from '../test/fakeNativeHost';
import type { AppSettings, Provider } from '../types/settings';
import {
  DEFAULT_SETTINGS,
  INITIAL_APP_SETTINGS,
  createProvider,
  parseConfigYaml,
  settingsService,
} from './settingsService';

const provider = (id: string, apiKey = 'sk-' + id): Provider => ({
  id,
  type: 'openai',
  name: 'P ' + id,
  apiUrl: 'https://api.example/' + id,
  apiKey,
  model: 'm-' + id,
  enabled: true,
});

const settingsWith = (changes: Partial<AppSettings>): AppSettings => ({
  ...INITIAL_APP_SETTINGS,
  cliPort: 4808,
  ...changes,
});

beforeEach(async () => {
  await freshDatabase();
  localStorage.clear();
  for (const level of ['log', 'warn', 'error', 'debug'] as const) {
    vi.spyOn(console, level).mockImplementation(() => undefined);
  }
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  removeNativeHost();
});

describe('load and save', () => {
  it('answers the defaults from an empty store and writes nothing', async () => {
    expect(await settingsService.load()).toEqual({
      ...DEFAULT_SETTINGS,
      providers: [],
      mcpServers: [],
      skills: [],
      agents: [],
    });
    expect(await AppDatabase.globalSettings.count()).toBe(0);
  });

  it('answers the defaults when "general" is not JSON', async () => {
    await AppDatabase.globalSettings.put({ key: 'general', value: '{oops' });
    expect(await settingsService.load()).toMatchObject({ theme: 'dark', maxSteps: 30 });
    expect((await AppDatabase.globalSettings.get('general'))?.value).toBe('{oops');
  });

  it('migrates the localStorage settings once', async () => {
    localStorage.setItem(
      'wrenhaven-settings',
      JSON.stringify({
        apiUrl: 'https://old.example',
        apiKey: 'sk-old',
        model: 'm',
        theme: 'light',
      }),
    );
    const first = await settingsService.load();
    expect(first.theme).toBe('light');
    expect(first.providers).toEqual([
      {
        id: first.activeProviderId,
        type: 'custom',
        name: '已迁移',
        apiUrl: 'https://old.example',
        apiKey: 'sk-old',
        model: 'm',
        enabled: true,
      },
    ]);
    expect(localStorage.getItem('wrenhaven-settings')).toBeNull();
    expect(await AppDatabase.globalSettings.get('general')).toBeDefined();
    expect(isProtectedApiKey((await AppDatabase.providers.toArray())[0].apiKey)).toBe(true);
    expect(await settingsService.load()).toEqual(first);
  });

  it('migrates an "appSettings" row once, keeping the provider order', async () => {
    await AppDatabase.globalSettings.put({
      key: 'appSettings',
      value: JSON.stringify({
        fontSize: 16,
        unknown: 'dropped',
        providers: [provider('b'), provider('a')],
        mcpServers: [{ name: 'fs', command: 'npx', args: ['-y', 'srv'], enabled: false }],
      }),
    });
    const first = await settingsService.load();
    expect(first.fontSize).toBe(16);
    expect(first).not.toHaveProperty('unknown');
    expect(first.providers).toEqual([provider('b'), provider('a')]);
    expect(first.mcpServers).toMatchObject([
      { name: 'fs', command: 'npx', args: ['-y', 'srv'], enabled: false },
    ]);
    expect(await AppDatabase.globalSettings.get('appSettings')).toBeUndefined();
    expect(await settingsService.load()).toEqual(first);
  });

  it('gives back what it saved, skills with their group (derived when unstored) and agents empty', async () => {
    const saved = settingsWith({
      theme: 'light',
      activeProviderId: 'b',
      providers: [
        provider('b'),
        { ...provider('a', ''), enabled: false, availableModels: [{ id: 'x', ownedBy: 'o' }] },
      ],
      mcpServers: [{ id: 9, name: 's', command: 'c', args: ['1'], enabled: true }],
      skills: [
        {
          name: 'k1',
          description: 'd',
          path: '/k1',
          enabled: true,
          source: 'manual',
          group: 'project',
        },
        { name: 'k2', description: '', path: '/k2', enabled: false, source: 'discovered' },
        {
          name: 'k3',
          description: '',
          path: '/w/.claude/commands/k3.md',
          enabled: true,
          source: 'discovered',
        },
        {
          name: 'k4',
          description: '',
          path: '/h/k4',
          enabled: true,
          source: 'discovered',
          group: 'global',
        },
      ],
      agents: [{ name: 'g', description: '', path: '/g', enabled: true, source: 'discovered' }],
    });
    await settingsService.save(saved);
    const loaded = await settingsService.load();
    expect(loaded.providers).toEqual(saved.providers);
    expect(loaded.mcpServers).toEqual([
      { id: expect.any(Number), name: 's', command: 'c', args: ['1'], enabled: true },
    ]);
    expect(loaded.mcpServers[0].id).not.toBe(9);
    expect(loaded.skills.map(({ id: _id, ...rest }) => rest)).toEqual([
      {
        name: 'k1',
        description: 'd',
        path: '/k1',
        enabled: true,
        source: 'manual',
        group: 'project',
      },
      {
        name: 'k2',
        description: '',
        path: '/k2',
        enabled: false,
        source: 'discovered',
        group: 'project',
      },
      {
        name: 'k3',
        description: '',
        path: '/w/.claude/commands/k3.md',
        enabled: true,
        source: 'discovered',
        group: 'claude',
      },
      {
        name: 'k4',
        description: '',
        path: '/h/k4',
        enabled: true,
        source: 'discovered',
        group: 'global',
      },
    ]);
    expect(loaded.agents).toEqual([]);
    expect(await AppDatabase.agents.count()).toBe(1);
    expect({ ...loaded, providers: [], mcpServers: [], skills: [] }).toEqual({
      ...saved,
      providers: [],
      mcpServers: [],
      skills: [],
      agents: [],
    });
  });

  it('protects a plain key of an earlier version on the next save', async () => {
    await AppDatabase.providers.put({
      id: 'old',
      type: 'custom',
      name: 'n',
      apiUrl: 'u',
      apiKey: 'sk-plain',
      model: 'm',
      enabled: 1,
      sortOrder: 0,
      availableModels: '',
    });
    const loaded = await settingsService.load();
    expect(loaded.providers[0].apiKey).toBe('sk-plain');
    await settingsService.save(loaded);
    const row = await AppDatabase.providers.get('old');
    expect(isProtectedApiKey(row?.apiKey)).toBe(true);
    expect(JSON.stringify(row)).not.toContain('sk-plain');
    expect((await settingsService.load()).providers[0].apiKey).toBe('sk-plain');
  });

  it('keeps the last of overlapping saves, with no duplicate rows', async () => {
    const many = settingsWith({
      providers: [provider('1'), provider('2'), provider('3')],
      mcpServers: [{ name: 'a', command: 'a', args: [], enabled: true }],
    });
    const one = settingsWith({
      providers: [provider('only', '')],
      mcpServers: [{ name: 'b', command: 'b', args: [], enabled: true }],
    });
    await Promise.all([settingsService.save(many), settingsService.save(one)]);
    const loaded = await settingsService.load();
    expect(loaded.providers.map((p) => p.id)).toEqual(['only']);
    expect(loaded.mcpServers.map((s) => s.name)).toEqual(['b']);
  });

  it('leaves the stored providers in place when a save fails part way', async () => {
    await settingsService.save(settingsWith({ providers: [provider('kept')] }));
    vi.spyOn(AppDatabase.skills, 'bulkAdd').mockRejectedValueOnce(new Error('quota'));
    await expect(
      settingsService.save(settingsWith({ providers: [provider('new')] })),
    ).rejects.toThrow('quota');
    expect((await settingsService.load()).providers.map((p) => p.id)).toEqual(['kept']);
    await settingsService.save(settingsWith({ providers: [provider('after')] }));
    expect((await settingsService.load()).providers.map((p) => p.id)).toEqual(['after']);
  });
});

describe('createProvider', () => {
  it.each([
    ['zhipu', '智谱 AI', 'glm-4.7', '/api/paas/v4/chat/completions'],
    ['claude', 'Claude', 'claude-sonnet-4-20250514', '/v1/messages'],
    ['custom', '自定义', '', ''],
    ['unheard-of', '自定义', '', ''],
  ])('%s', (type, name, model, path) => {
    const made = createProvider(type);
    expect(made).toMatchObject({ type, name, model, apiKey: '', enabled: true });
    expect(made.apiUrl.endsWith(path)).toBe(true);
    if (!path) expect(made.apiUrl).toBe('');
    expect(made).not.toHaveProperty('availableModels');
  });

  it('gives distinct ids within one millisecond', () => {
    vi.spyOn(Date, 'now').mockReturnValue(1700000000000);
    const a = createProvider('openai').id;
    const b = createProvider('openai').id;
    expect(a).toMatch(/^provider_1700000000000_\d+$/);
    expect(b).not.toBe(a);
    expect(Number(b.split('_')[2])).toBe(Number(a.split('_')[2]) + 1);
  });
});

describe('config.yml', () => {
  it.each([
    ['agent:\n  maxSteps: 50\n', 50],
    ['agent:\r\n  maxSteps: 50\r\n', 50],
    ['agent:\n  maxSteps: 40 # more room\n', 40],
    ['agent:\n  maxSteps: 0\n', null],
    ['agent:\n  maxSteps: abc\n', null],
    ['agent:\n  maxSteps: "50"\n', 50],
    ["agent:\n  maxSteps: '100' # the most\n", 100],
    ['agent:\n  maxSteps: 101\n', null],
    ['agent:\n  maxSteps: 1e9\n', null],
    ['agent:\n  maxSteps: "1e9"\n', null],
    ['agent:\n  maxSteps: 12px\n', null],
    ['agent:\n\tmaxSteps: 9\n', 9],
    ['maxSteps: 50\nagent:\n  other: 1\n', null],
    ['# agent:\nagent:\n    deep:\n      maxSteps: 7\n', 7],
    ['', null],
  ])('%j gives %s', async (text, maxSteps) => {
    fakeNativeHost({ path_exists: () => true, read_file: () => text });
    expect(await settingsService.loadConfigFile('/w')).toEqual(
      maxSteps === null ? null : { maxSteps },
    );
  });

  it('answers null for a missing or unreadable file', async () => {
    const invoke = fakeNativeHost({ path_exists: () => false });
    expect(await settingsService.loadConfigFile('/w')).toBeNull();
    expect(invoke).toHaveBeenCalledWith('path_exists', { path: '/w/.wrenhaven/config.yml' });
    fakeNativeHost({
      path_exists: () => true,
      read_file: () => {
        throw '读取文件失败: Permission denied (os error 13)';
      },
    });
    expect(await settingsService.loadConfigFile('/w')).toBeNull();
  });

  it('reads sections, reopened sections and top-level values', () => {
    expect(
      parseConfigYaml('a: top\n  k: v\nno colon\nb:\n  x: "q" # c\na:\n  j: 2\n   : empty key'),
    ).toEqual({ a: { _value: 'top', k: 'v', j: '2', '': 'empty key' }, b: { x: '"q" # c' } });
  });
});

describe('fetchModelsFromBackend', () => {
  let fetchMock: ReturnType<typeof vi.fn>;
  const remote = (data: unknown) =>
    new Response(JSON.stringify({ data, other: 1 }), { status: 200 });

  beforeEach(() => {
    fetchMock = vi.fn();
    vi.stubGlobal('fetch', fetchMock);
  });

  const registered = () =>
    fetchMock.mock.calls
      .filter(([url]) => String(url).endsWith('/chat/models/add'))
      .map(([, init]) => JSON.parse(init.body).model);

  it('makes providers with derived ids and names, and registers each model', async () => {
    fetchMock.mockResolvedValueOnce(
      remote([{ id: 'glm-4.7', ownedBy: 'zhipu' }, { id: 'a/b' }, { id: 'a_b' }]),
    );
    fetchMock.mockResolvedValue(new Response('ok'));
    const result = await settingsService.fetchModelsFromBackend(5000, 'https://g', 'k&1', []);
    expect(fetchMock.mock.calls[0][0]).toBe(
      'http://localhost:5000/chat/models/fetch?apiUrl=https%3A%2F%2Fg&apiKey=k%261&provider=openai',
    );
    expect(result?.providers.map((p) => [p.id, p.name, p.model])).toEqual([
      ['model_glm-4_7', 'zhipu', 'glm-4.7'],
      ['model_a_b', '远程', 'a/b'],
      ['model_a_b_2', '远程', 'a_b'],
    ]);
    expect(result?.providers[0]).toMatchObject({
      type: 'custom',
      apiUrl: 'https://g',
      apiKey: 'k&1',
      enabled: true,
    });
    expect(result?.activeProviderId).toBe('model_glm-4_7');
    expect(registered()).toEqual(['glm-4.7', 'a/b', 'a_b']);
    const body = JSON.parse(fetchMock.mock.calls[1][1].body);
    expect(body).toEqual({
      name: 'glm-4.7',
      apiUrl: 'https://g',
      apiKey: 'k&1',
      model: 'glm-4.7',
      provider: 'openai',
      timeout: 'PT120S',
    });

    // The same list again makes nothing.
    fetchMock.mockResolvedValueOnce(remote([{ id: 'glm-4.7' }, { id: 'a/b' }, { id: 'a_b' }]));
    expect(
      await settingsService.fetchModelsFromBackend(5000, 'https://g', 'k', result!.providers),
    ).toBeNull();
  });

  it('appends to given providers without choosing one, and does not re-register known models', async () => {
    const given = [{ ...provider('mine'), model: 'gpt-4o' }];
    fetchMock.mockResolvedValueOnce(remote([{ id: 'gpt-4o' }, { id: 'new' }]));
    fetchMock.mockRejectedValueOnce(new TypeError('Failed to fetch'));
    const result = await settingsService.fetchModelsFromBackend(5000, 'u', 'k', given);
    expect(result?.providers.map((p) => p.id)).toEqual(['mine', 'model_gpt-4o', 'model_new']);
    expect(result?.activeProviderId).toBe('');
    expect(registered()).toEqual(['new']);
    expect(console.warn).toHaveBeenCalledWith(
      '[settingsService] 注入模型到CLI失败:',
      'new',
      expect.any(TypeError),
    );
  });

  it.each([
    ['a failure status', () => new Response('no', { status: 502 })],
    ['an empty list', () => remote([])],
    ['no data member', () => new Response('[{"id":"x"}]')],
    ['a body that is not JSON', () => new Response('<html>')],
  ])('answers null for %s', async (_name, reply) => {
    fetchMock.mockResolvedValueOnce(reply());
    expect(await settingsService.fetchModelsFromBackend(5000, 'u', 'k', [])).toBeNull();
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });

  it('answers null for an unreachable back end and never logs the key', async () => {
    fetchMock.mockRejectedValueOnce(new TypeError('Failed to fetch'));
    expect(await settingsService.fetchModelsFromBackend(5000, 'u', 'sk-hidden', [])).toBeNull();
    const logged = JSON.stringify(vi.mocked(console.error).mock.calls.map((c) => c.map(String)));
    expect(logged).toContain('获取远程模型列表失败');
    expect(logged).not.toContain('sk-hidden');
  });
});

describe('workspace scans', () => {
  const node = (path: string, isDir: boolean) => ({
    name: path.split('/').pop(),
    path,
    is_dir: isDir,
    children: null,
  });

  function workspace(tree: Record<string, ReturnType<typeof node>[]>, files: string[]) {
    return fakeNativeHost({
      path_exists: ({ path }) => String(path) in tree || files.includes(String(path)),
      list_directory: ({ path }) => tree[String(path)] ?? [],
    });
  }

  it('lists command files of other agents by name, claude before codex', async () => {
    workspace(
      {
        '/w/.claude/commands': [
          node('/w/.claude/commands/review.md', false),
          node('/w/.claude/commands/notes.txt', false),
          node('/w/.claude/commands/sub.md', true),
          node('/w/.claude/commands/UP.MD', false),
        ],
        '/w/.codex': [node('/w/.codex/fix.md', false)],
      },
      [],
    );
    expect(await settingsService.scanThirdPartySkills('/w')).toEqual([
      {
        name: 'review',
        description: '',
        path: '/w/.claude/commands/review.md',
        enabled: true,
        source: 'discovered',
        group: 'claude',
      },
      {
        name: 'fix',
        description: '',
        path: '/w/.codex/fix.md',
        enabled: true,
        source: 'discovered',
        group: 'codex',
      },
    ]);
  });

  it('passes over a failing source', async () => {
    fakeNativeHost({
      path_exists: ({ path }) => {
        if (String(path).includes('.claude'))
          throw '锁错误: poisoned lock: another task failed inside';
        return true;
      },
      list_directory: () => [node('/w/.codex/a.md', false)],
    });
    expect((await settingsService.scanThirdPartySkills('/w')).map((s) => s.name)).toEqual(['a']);
  });

  it('reads a switched-off folder as disabled', async () => {
    workspace(
      {
        '/w/.wrenhaven/skills': [node('/w/.wrenhaven/skills/off', true)],
        '/w/.wrenhaven/agents': [node('/w/.wrenhaven/agents/off', true)],
      },
      [
        '/w/.wrenhaven/skills/off/SKILL.md',
        '/w/.wrenhaven/skills/off/.disabled',
        '/w/.wrenhaven/agents/off/AGENT.md',
        '/w/.wrenhaven/agents/off/.disabled',
      ],
    );
    expect((await settingsService.scanSkillsDir('/w')).map((s) => s.enabled)).toEqual([false]);
    expect((await settingsService.scanAgentsDir('/w')).map((a) => a.enabled)).toEqual([false]);
  });

  it('finds skill and agent folders by their marker file only', async () => {
    workspace(
      {
        '/w/.wrenhaven/skills': [
          node('/w/.wrenhaven/skills/lint', true),
          node('/w/.wrenhaven/skills/empty', true),
          node('/w/.wrenhaven/skills/SKILL.md', false),
        ],
        '/w/.wrenhaven/agents': [node('/w/.wrenhaven/agents/planner', true)],
      },
      ['/w/.wrenhaven/skills/lint/SKILL.md', '/w/.wrenhaven/agents/planner/AGENT.md'],
    );
    expect(await settingsService.scanSkillsDir('/w')).toEqual([
      {
        name: 'lint',
        description: '',
        path: '/w/.wrenhaven/skills/lint',
        enabled: true,
        source: 'discovered',
        group: 'project',
      },
    ]);
    expect(await settingsService.scanAgentsDir('/w')).toEqual([
      {
        name: 'planner',
        description: '',
        path: '/w/.wrenhaven/agents/planner',
        enabled: true,
        source: 'discovered',
      },
    ]);
    expect(await settingsService.scanAgentsDir('/missing')).toEqual([]);
  });

  it('answers an empty list and logs when a scan fails', async () => {
    fakeNativeHost({
      path_exists: () => {
        throw 'boom';
      },
    });
    expect(await settingsService.scanSkillsDir('/w')).toEqual([]);
    expect(console.error).toHaveBeenCalledWith('[settingsService] 扫描 skills 目录失败:', 'boom');
  });
});
