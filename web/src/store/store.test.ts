import Dexie from 'dexie';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { freshDatabase } from '../test/freshDatabase';
import {
  AppDatabase,
  DATABASE_NAME,
  addMessage,
  deleteConversation,
  getLastActiveProject,
  getLastSession,
  getMessages,
  getSetting,
  listConversations,
  listProjects,
  migrateProjects,
  protectApiKey,
  putProject,
  rekeyMessages,
  replaceMessages,
  revealApiKey,
  saveConversation,
  setLastActiveProject,
  setSetting,
  toChatMessage,
  updateConversation,
} from './index';

const message = (conversationId: string | number, text: string) => ({
  conversationId,
  role: 'USER' as const,
  timestamp: '10:00:00',
  contents: JSON.stringify([{ type: 'TEXT', text }]),
});

const texts = async (id: string | number) =>
  (await getMessages(id)).map((row) => JSON.parse(row.contents)[0].text);

beforeEach(freshDatabase);

describe('schema', () => {
  it('creates a fresh profile at version 7 with all eight tables', async () => {
    expect(await getLastActiveProject()).toBeNull();
    expect(await listProjects()).toEqual([]);
    expect(await listConversations()).toEqual([]);
    expect(AppDatabase.verno).toBe(7);
    expect(AppDatabase.tables.map((t) => t.name).sort()).toEqual(
      [
        'agents',
        'conversations',
        'globalSettings',
        'mcpServers',
        'messages',
        'projects',
        'providers',
        'skills',
      ].sort(),
    );
  });

  it('upgrades a version 3 database keeping its rows', async () => {
    AppDatabase.close({ disableAutoOpen: false });
    const old = new Dexie(DATABASE_NAME);
    old.version(3).stores({
      messages: '++id, conversationId, timestamp',
      conversations: '++id, title, timestamp, status',
      globalSettings: 'key',
      providers: 'id, type, enabled, sortOrder',
      mcpServers: '++id, name, enabled, sortOrder',
    });
    await old.table('conversations').add({ title: '旧会话', timestamp: '昨天', status: 'active' });
    await old.table('messages').add(message(1, 'kept'));
    await old.table('globalSettings').put({ key: 'general', value: '{"theme":"light"}' });
    await old.table('providers').put({ id: 'p1', type: 'openai', apiKey: 'sk-old', sortOrder: 0 });
    old.close();

    await AppDatabase.open();
    expect(AppDatabase.verno).toBe(7);
    expect(await AppDatabase.conversations.toArray()).toMatchObject([{ id: 1, title: '旧会话' }]);
    expect(await texts('1')).toEqual(['kept']);
    expect(await getSetting('general', null)).toEqual({ theme: 'light' });
    expect(await AppDatabase.providers.get('p1')).toMatchObject({ apiKey: 'sk-old' });
    expect(await AppDatabase.skills.count()).toBe(0);
    expect(await AppDatabase.agents.count()).toBe(0);
    expect(await AppDatabase.projects.count()).toBe(0);
    const idb = AppDatabase.backendDB();
    const indexes = (store: string) => idb.transaction(store).objectStore(store).indexNames;
    expect(indexes('conversations').contains('workspacePath')).toBe(true);
    expect(indexes('messages').contains('workspacePath')).toBe(true);
  });
});

describe('conversations and messages', () => {
  it('migrates conversations without a project once', async () => {
    await AppDatabase.conversations.bulkAdd([
      { title: 'a', timestamp: 't', status: 'active' },
      { title: 'b', timestamp: 't', status: 'active', workspacePath: '' },
      { title: 'c', timestamp: 't', status: 'active', workspacePath: '/work/p' },
    ]);
    await migrateProjects();
    expect((await listConversations()).map((c) => c.workspacePath)).toEqual([
      '__unlinked__',
      '__unlinked__',
      '/work/p',
    ]);
    expect(await AppDatabase.globalSettings.get('projectsMigrated')).toEqual({
      key: 'projectsMigrated',
      value: 'true',
    });
    await saveConversation({ title: 'd', timestamp: 't', status: 'active' });
    await migrateProjects();
    expect((await listConversations())[3].workspacePath).toBeUndefined();
  });

  it('keeps messages with their conversation across the re-key to the stored key', async () => {
    await addMessage(message('temp-1700', 'first'));
    await addMessage(message('other', 'elsewhere'));
    await addMessage(message('temp-1700', 'second'));
    const key = await saveConversation({ title: 't', timestamp: '刚刚', status: 'active' });
    await rekeyMessages('temp-1700', key);
    await addMessage(message(String(key), 'third'));

    expect(await texts(String(key))).toEqual(['first', 'second', 'third']);
    expect(await texts(key)).toEqual(['first', 'second', 'third']);
    expect(await getMessages('temp-1700')).toEqual([]);
    expect((await getMessages(key)).every((row) => row.conversationId === String(key))).toBe(true);

    await deleteConversation(String(key));
    expect(await listConversations()).toEqual([]);
    expect(await AppDatabase.messages.count()).toBe(1);
  });

  it('deletes and updates by text or number and ignores temporary ids', async () => {
    const key = await saveConversation({ title: '新会话', timestamp: 't', status: 'active' });
    // A row of an earlier version that stored the number.
    await AppDatabase.messages.add({ ...message(key, 'legacy'), conversationId: key as never });
    await addMessage(message('temp-5', 'pending'));

    await deleteConversation('temp-5');
    await updateConversation('temp-5', { title: 'x' });
    await updateConversation(key, { title: '标题' });
    expect(await listConversations()).toMatchObject([{ id: key, title: '标题' }]);
    expect(await texts(String(key))).toEqual(['legacy']);

    await deleteConversation(key);
    expect(await listConversations()).toEqual([]);
    expect(await texts('temp-5')).toEqual(['pending']);
    expect(await AppDatabase.messages.count()).toBe(1);
  });

  it('replaces a downloaded conversation in one step', async () => {
    await addMessage(message('7', 'old'));
    await replaceMessages(7, [message('x', 'new 1'), message('x', 'new 2')]);
    expect(await texts('7')).toEqual(['new 1', 'new 2']);
  });

  it('leaves every row as it was when a deletion fails half way', async () => {
    const key = await saveConversation({ title: 't', timestamp: 't', status: 'active' });
    await addMessage(message(key, 'safe'));
    const spy = vi
      .spyOn(AppDatabase.conversations, 'delete')
      .mockRejectedValueOnce(new Error('disk full'));
    await expect(deleteConversation(key)).rejects.toThrow('disk full');
    spy.mockRestore();
    expect(await texts(key)).toEqual(['safe']);
  });
});

describe('settings rows and projects', () => {
  it('answers defaults for missing and malformed values', async () => {
    await AppDatabase.globalSettings.put({ key: 'broken', value: '{not json' });
    expect(await getSetting('broken', 42)).toBe(42);
    expect(await getSetting('missing', 'd')).toBe('d');
    await setSetting('n', { a: [1] });
    expect(await getSetting('n', null)).toEqual({ a: [1] });
    await setLastActiveProject('/work/p');
    expect(await getLastActiveProject()).toBe('/work/p');
    expect(await getLastSession('/work/p')).toBeNull();
  });

  it('lists projects by sort order and replaces by folder', async () => {
    await putProject({ id: '/b', name: 'b', sortOrder: 1, addedAt: '2025-01-01T00:00:00.000Z' });
    await putProject({ id: '/a', name: 'a', sortOrder: 0, addedAt: '2025-01-01T00:00:00.000Z' });
    await putProject({ id: '/b', name: 'B', sortOrder: 1, addedAt: '2025-01-02T00:00:00.000Z' });
    expect((await listProjects()).map((p) => p.name)).toEqual(['a', 'B']);
  });
});

describe('API keys at rest', () => {
  const contains = (value: unknown, needle: string): boolean => {
    if (typeof value === 'string') return value.includes(needle);
    if (ArrayBuffer.isView(value))
      return String.fromCharCode(
        ...new Uint8Array(value.buffer, value.byteOffset, value.byteLength),
      ).includes(needle);
    if (typeof value === 'object' && value !== null)
      return Object.values(value).some((v) => contains(v, needle));
    return false;
  };

  it('never stores a key in clear and reads it back after a reload', async () => {
    const sealed = await protectApiKey('sk-secret-123');
    const again = await protectApiKey('sk-secret-123');
    expect(typeof sealed).toBe('object');
    expect(contains(sealed, 'sk-secret-123')).toBe(false);
    expect((sealed as { iv: Uint8Array }).iv).not.toEqual((again as { iv: Uint8Array }).iv);
    await AppDatabase.providers.put({
      id: 'p',
      type: 'openai',
      name: 'OpenAI',
      apiUrl: 'u',
      apiKey: sealed,
      model: 'm',
      enabled: 1,
      sortOrder: 0,
      availableModels: '',
    });
    const everything = await Promise.all(AppDatabase.tables.map((t) => t.toArray()));
    expect(contains(everything, 'sk-secret-123')).toBe(false);
    const cipherRow = (await AppDatabase.globalSettings.toArray()).find(
      (row) => typeof row.value !== 'string',
    );
    expect((cipherRow?.value as CryptoKey).extractable).toBe(false);

    // A new page load: fresh modules, the same database on disk.
    AppDatabase.close();
    vi.resetModules();
    const reloaded = await import('./index');
    const row = await reloaded.AppDatabase.providers.get('p');
    expect(await reloaded.revealApiKey(row?.apiKey)).toBe('sk-secret-123');
    reloaded.AppDatabase.close();
  });

  it('passes plain and empty keys through and turns unreadable ones into empty', async () => {
    expect(await protectApiKey('')).toBe('');
    expect(await revealApiKey('sk-legacy')).toBe('sk-legacy');
    expect(await revealApiKey('')).toBe('');
    const sealed = (await protectApiKey('k')) as { iv: Uint8Array; ciphertext: Uint8Array };
    const tampered = { iv: sealed.iv, ciphertext: sealed.ciphertext.map((b) => b ^ 1) };
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    expect(await revealApiKey(tampered)).toBe('');
    expect(await revealApiKey({ something: 'else' })).toBe('');
  });
});

describe('toChatMessage', () => {
  it.each([
    [
      'assistant object',
      {
        role: 'assistant',
        contents: '{"items":[{"type":"text","text":"hi"}],"metadata":{"modelName":"m"}}',
      },
      { role: 'ASSISTANT', contents: [{ type: 'TEXT', text: 'hi' }], metadata: { modelName: 'm' } },
    ],
    [
      'user array',
      { role: 'USER', contents: '[{"type":"TEXT","text":"q"}]' },
      { role: 'USER', contents: [{ type: 'TEXT', text: 'q' }] },
    ],
    [
      'action with args, already parsed',
      {
        role: 'ASSISTANT',
        contents: { items: [{ type: 'action', text: '', toolName: 't', args: [1] }] },
      },
      { contents: [{ type: 'ACTION', text: '', toolName: 't', args: [1] }] },
    ],
    ['object without items', { role: 'ASSISTANT', contents: '{}' }, { contents: [] }],
    [
      'text that is not JSON',
      { role: 'USER', contents: 'plain' },
      { contents: [{ type: 'TEXT', text: 'plain' }] },
    ],
  ])('reads %s', (_name, row, expected) => {
    const result = toChatMessage({ timestamp: '09:00:00', ...row }, 3);
    expect(result).toMatchObject({ id: 3, timestamp: '09:00:00', ...expected });
    if (!('metadata' in expected)) expect(result.metadata).toBeUndefined();
  });

  it('gives a missing timestamp the current time of day', () => {
    expect(toChatMessage({ role: 'USER', contents: '[]' }, 1).timestamp).toMatch(/\d/);
  });
});
