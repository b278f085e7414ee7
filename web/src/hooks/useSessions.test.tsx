import { act, configure, renderHook, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { setRunningChat } from '../store/runningChat';
import {
  AppDatabase,
  addMessage,
  getMessages,
  getSetting,
  listConversations,
  notifyMessagesChanged,
  saveConversation,
} from '../store';
import { freshDatabase } from '../test/freshDatabase';
import { useSessions } from './useSessions';

// Database round trips are slow on a loaded machine; the waits are ceilings, not targets.
configure({ asyncUtilTimeout: 10_000 });
vi.setConfig({ testTimeout: 30_000 });

beforeEach(async () => {
  await freshDatabase();
  for (const level of ['log', 'warn', 'error'] as const) {
    vi.spyOn(console, level).mockImplementation(() => undefined);
  }
});

const userRow = (conversationId: string) => ({
  conversationId,
  role: 'USER' as const,
  timestamp: '10:00:00',
  contents: '[{"type":"TEXT","text":"hi"}]',
});

async function mounted(fallback?: string) {
  const hook = renderHook(() => useSessions(fallback));
  await waitFor(() =>
    expect(AppDatabase.globalSettings.get('projectsMigrated')).resolves.toBeTruthy(),
  );
  await act(async () => undefined);
  return hook;
}

describe('the list at start', () => {
  it('migrates, then lists stored conversations in key order with their message counts', async () => {
    await AppDatabase.conversations.add({ title: 'old', timestamp: 't1', status: 'active' });
    await saveConversation({ title: 'b', timestamp: 't2', status: 'active', workspacePath: '/p' });
    await AppDatabase.conversations.add({
      title: 'bot',
      timestamp: 't3',
      status: 'active',
      workspacePath: '/p',
      isPermanent: true,
    });
    await addMessage(userRow('2'));
    await addMessage(userRow('2'));
    const { result } = await mounted();
    await waitFor(() => expect(result.current.sessions).toHaveLength(3));
    expect(result.current.sessions).toEqual([
      {
        id: '1',
        title: 'old',
        timestamp: 't1',
        messageCount: 0,
        isPermanent: false,
        workspacePath: '__unlinked__',
      },
      {
        id: '2',
        title: 'b',
        timestamp: 't2',
        messageCount: 2,
        isPermanent: false,
        workspacePath: '/p',
      },
      {
        id: '3',
        title: 'bot',
        timestamp: 't3',
        messageCount: 0,
        isPermanent: true,
        workspacePath: '/p',
      },
    ]);
    expect(result.current.currentConversation).toEqual({
      id: null,
      title: '新会话',
      status: 'active',
      workspacePath: undefined,
    });
  });
});

describe('a new conversation', () => {
  it('is temporary until titled, then stored once with its messages moved to the stored id', async () => {
    const { result } = await mounted();
    let temp = '';
    act(() => {
      temp = result.current.handleNewSession(undefined, 'ignored');
    });
    expect(temp).toMatch(/^temp-\d+$/);
    expect(result.current.sessions[0]).toMatchObject({
      id: temp,
      title: '新会话',
      timestamp: '刚刚',
    });
    expect(result.current.currentSessionId).toBe(temp);
    await addMessage(userRow(temp));

    // A retry while the first store runs must not store a second row.
    let first: Promise<string | undefined> = Promise.resolve(undefined);
    let second: Promise<string | undefined> = Promise.resolve(undefined);
    await act(async () => {
      first = result.current.handleUpdateSessionTitle(temp, '你好世界');
      second = result.current.handleUpdateSessionTitle(temp, '你好世界');
      await Promise.all([first, second]);
    });
    const stored = await first;
    expect(await second).toBe(stored);
    expect(stored).toBe('1');
    const rows = await listConversations();
    expect(rows).toHaveLength(1);
    expect(rows[0]).toMatchObject({
      title: '你好世界',
      status: 'active',
      workspacePath: '__unlinked__',
    });
    expect(rows[0].timestamp).toMatch(/^\d{2}-\d{2} \d{2}:\d{2}$/);
    expect(await getMessages('1')).toHaveLength(1);
    expect(await getMessages(temp)).toHaveLength(0);
    expect(result.current.currentSessionId).toBe('1');
    expect(result.current.sessions).toEqual([
      expect.objectContaining({ id: '1', title: '你好世界', workspacePath: '__unlinked__' }),
    ]);
  });

  it.each([
    ['a project button', '/work/项目', undefined, '/work/项目'],
    ['the 对话 button', '__unlinked__', '/fallback', '/fallback'],
    ['typing with no project', undefined, undefined, '__unlinked__'],
  ])('begun from %s is stored under its folder', async (_, folder, fallback, expected) => {
    const { result } = await mounted(fallback);
    let temp = '';
    act(() => {
      temp = result.current.handleNewSession(folder, '');
    });
    await act(() => result.current.handleUpdateSessionTitle(temp, 't'));
    expect((await listConversations())[0].workspacePath).toBe(expected);
  });

  it('gets a distinct id even when made in the same millisecond', async () => {
    vi.spyOn(Date, 'now').mockReturnValue(1_700_000_000_000);
    const { result } = await mounted();
    const ids: string[] = [];
    act(() => {
      ids.push(result.current.handleNewSession(undefined, ''));
      ids.push(result.current.handleNewSession(undefined, ''));
    });
    expect(new Set(ids).size).toBe(2);
  });

  it('is refused while the current id is a stored one the list does not hold', async () => {
    const { result } = await mounted();
    act(() => result.current.setCurrentSessionId('99'));
    let answer = 'x';
    act(() => {
      answer = result.current.handleNewSession(undefined, '');
    });
    expect(answer).toBe('');
    expect(result.current.sessions).toHaveLength(0);
  });
});

describe('titles of stored conversations', () => {
  it('change only while the title is still 新会话', async () => {
    await saveConversation({ title: '新会话', timestamp: 't', status: 'active' });
    await saveConversation({ title: 'kept', timestamp: 't', status: 'active' });
    const { result } = await mounted();
    await waitFor(() => expect(result.current.sessions).toHaveLength(2));
    await act(async () => {
      expect(await result.current.handleUpdateSessionTitle('1', 'new')).toBe('1');
      await result.current.handleUpdateSessionTitle('2', 'new');
    });
    expect((await listConversations()).map((r) => r.title)).toEqual(['new', 'kept']);
    expect(result.current.sessions.map((s) => s.title)).toEqual(['new', 'kept']);
  });
});

describe('delete', () => {
  it('makes the first remaining conversation current and removes the rows', async () => {
    await saveConversation({ title: 'a', timestamp: 't', status: 'active' });
    await saveConversation({ title: 'b', timestamp: 't', status: 'active' });
    await addMessage(userRow('2'));
    const { result } = await mounted();
    await waitFor(() => expect(result.current.sessions).toHaveLength(2));
    act(() => result.current.setCurrentSessionId('2'));
    act(() => result.current.handleDeleteSession('2'));
    expect(result.current.currentSessionId).toBe('1');
    await waitFor(async () => expect(await listConversations()).toHaveLength(1));
    expect(await getMessages('2')).toHaveLength(0);
    act(() => result.current.handleDeleteSession('1'));
    expect(result.current.currentSessionId).toBeNull();
  });

  it('ends the running chat of that conversation first', async () => {
    await saveConversation({ title: 'a', timestamp: 't', status: 'active' });
    const { result } = await mounted();
    await waitFor(() => expect(result.current.sessions).toHaveLength(1));
    const cancel = vi.fn();
    setRunningChat(['temp-1', '1'], cancel);
    act(() => result.current.handleDeleteSession('1'));
    expect(cancel).toHaveBeenCalledOnce();
  });

  it('of a temporary conversation while it is being stored leaves no row behind', async () => {
    const { result } = await mounted();
    let temp = '';
    act(() => {
      temp = result.current.handleNewSession(undefined, '');
    });
    let stored: string | undefined = 'x';
    await act(async () => {
      const storing = result.current.handleUpdateSessionTitle(temp, 't');
      result.current.handleDeleteSession(temp);
      stored = await storing;
    });
    expect(stored).toBeUndefined();
    await waitFor(async () => expect(await listConversations()).toHaveLength(0));
    expect(result.current.sessions).toHaveLength(0);
  });
});

describe('counts and the last conversation of a project', () => {
  it('recounts a conversation when its messages change', async () => {
    await saveConversation({ title: 'a', timestamp: 't', status: 'active' });
    const { result } = await mounted();
    await waitFor(() => expect(result.current.sessions).toHaveLength(1));
    await addMessage(userRow('1'));
    act(() => notifyMessagesChanged('1'));
    await waitFor(() => expect(result.current.sessions[0].messageCount).toBe(1));
  });

  it('remembers the current conversation of a project and restores it', async () => {
    await saveConversation({ title: 'a', timestamp: 't', status: 'active', workspacePath: '/p' });
    await saveConversation({ title: 'b', timestamp: 't', status: 'active', workspacePath: '/p' });
    const first = await mounted();
    await waitFor(() => expect(first.result.current.sessions).toHaveLength(2));
    act(() => first.result.current.setCurrentSessionId('2'));
    await waitFor(async () => expect(await getSetting('lastSession:/p', null)).toBe('2'));
    first.unmount();

    const { result } = await mounted();
    await act(() => result.current.restoreLastSession('/p'));
    expect(result.current.currentSessionId).toBe('2');
    await act(() => result.current.restoreLastSession('/other'));
    expect(result.current.currentSessionId).toBe('2');
  });
});
