import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useSessions } from '../../hooks/useSessions';
import { ChatSocketClient } from '../../services/chatSocket';
import * as store from '../../store';
import { AppDatabase, listConversations, saveConversation } from '../../store';
import { FakeWebSocket } from '../../test/fakeWebSocket';
import { freshDatabase } from '../../test/freshDatabase';
import type { SendOptions } from '../../types/chat';
import type { Provider } from '../../types/settings';
import { LOST_TEXT, TIMEOUT_TEXT, useChatFlow } from './useChatFlow';

// Each test runs many database round trips; on a loaded machine they need more than 5 s.
vi.setConfig({ testTimeout: 30_000 });

vi.mock('../../store', async (original) => {
  const actual = await original<typeof import('../../store')>();
  return { ...actual, getMessages: vi.fn(actual.getMessages) };
});

const provider: Provider = {
  id: 'p1',
  type: 'zhipu',
  name: '智谱',
  apiUrl: 'https://api.example/v4',
  apiKey: 'sk-1',
  model: 'glm-4.7',
  enabled: true,
};

const options = (extra: Partial<SendOptions> = {}): SendOptions => ({
  model: 'p1__glm-4-plus',
  modelName: 'glm-4-plus',
  agent: 'default',
  contexts: [],
  attachments: [],
  ...extra,
});

let fetchMock: ReturnType<typeof vi.fn>;

beforeEach(async () => {
  await freshDatabase();
  vi.useFakeTimers({
    toFake: [
      'setTimeout',
      'clearTimeout',
      'setInterval',
      'clearInterval',
      'requestAnimationFrame',
      'cancelAnimationFrame',
    ],
  });
  FakeWebSocket.reset();
  vi.stubGlobal('WebSocket', FakeWebSocket);
  fetchMock = vi.fn(async () => new Response('{}'));
  vi.stubGlobal('fetch', fetchMock);
  for (const level of ['log', 'warn', 'error'] as const) {
    vi.spyOn(console, level).mockImplementation(() => undefined);
  }
  const client = ChatSocketClient.getInstance();
  client.closeActive();
  client.setBackendPort(null);
  client.setWorkspacePath(null);
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

// The chat view's flow wired to the real conversation list, as the page root wires them.
function mountChat(workspacePath: string | null = null, backendProblem: string | null = null) {
  const onActiveProviderChange = vi.fn();
  const hook = renderHook(() => {
    const sessions = useSessions();
    const flow = useChatFlow({
      currentConversation: sessions.currentConversation,
      workspacePath,
      providers: [provider],
      onNewSession: (title) => sessions.handleNewSession(undefined, title),
      onUpdateSessionTitle: sessions.handleUpdateSessionTitle,
      onActiveProviderChange,
      backendProblem,
    });
    return { sessions, flow };
  });
  return { ...hook, onActiveProviderChange };
}

// The database works on real macrotasks, which the faked timers leave alone.
const realImmediate = (globalThis as unknown as { setImmediate: (run: () => void) => void })
  .setImmediate;

// Lets the store, fetch and the hook's awaits run.
const settle = async () => {
  for (let i = 0; i < 5; i++) {
    await act(() => vi.advanceTimersByTimeAsync(0));
    await act(() => new Promise<void>((resolve) => realImmediate(resolve)));
  }
};

// waitFor polls with the timers these tests fake, so the page's awaits are run by hand.
async function socketCount(count: number) {
  for (let i = 0; i < 50 && FakeWebSocket.instances.length < count; i++) await settle();
  expect(FakeWebSocket.instances).toHaveLength(count);
}

async function openedSocket(count = 1) {
  await socketCount(count);
  const ws = FakeWebSocket.last();
  act(() => ws.open());
  await settle();
  return ws;
}

// One frame from the server, then the animation frame that draws it.
const frame = (ws: FakeWebSocket, data: unknown) =>
  act(() => {
    ws.receive(typeof data === 'string' ? data : JSON.stringify(data));
    vi.advanceTimersByTime(16);
  });

const rows = async (conversationId: string) =>
  (await AppDatabase.messages.where('conversationId').equals(conversationId).toArray()).map(
    (row) => [row.role, JSON.parse(row.contents)],
  );

const shown = (result: { current: { flow: { messages: store.ChatMessage[] } } }) =>
  result.current.flow.messages.map((m) => [m.role, m.contents.map((c) => c.text).join('|')]);

describe('the first message of a new conversation', () => {
  it('stores and sends everything under the stored id, and streams one assistant message', async () => {
    const { result } = mountChat('/w/项目');
    await settle();
    act(() => void result.current.flow.send('  你好，请读一下 README  ', options()));
    await settle();
    expect(result.current.flow.isLoading).toBe(true);
    const ws = await openedSocket();
    expect(ws.url).toBe('ws://localhost:4808/ws?sessionId=1');
    expect(JSON.parse(ws.sent[0])).toEqual({
      input: '  你好，请读一下 README  ',
      model: 'glm-4-plus',
      agent: 'default',
      cwd: '/w/项目',
    });
    // The chosen provider was announced with the chosen model first.
    expect(JSON.parse(fetchMock.mock.calls[0][1].body)).toMatchObject({
      name: 'glm-4-plus',
      apiUrl: 'https://api.example/v4',
      apiKey: 'sk-1',
    });

    frame(ws, { type: 'THINK', text: '想一想', sessionId: '1' });
    frame(ws, { type: 'ACTION', toolName: 'read_file', args: { path: 'README.md' } });
    frame(ws, { type: 'TEXT', text: '这是' });
    frame(ws, { type: 'TEXT', text: '答案' });
    expect(shown(result)).toEqual([
      ['USER', '  你好，请读一下 README  '],
      ['ASSISTANT', '想一想||这是答案'],
    ]);
    frame(ws, { type: 'done', modelName: 'glm-4-plus', totalTokens: 42, elapsedMs: 7 });
    frame(ws, '[DONE]');
    await settle();

    expect(result.current.flow.isLoading).toBe(false);
    const last = result.current.flow.messages[1];
    expect(last.metadata).toEqual({ modelName: 'glm-4-plus', totalTokens: 42, elapsedMs: 7 });
    expect(ws.readyState).toBe(FakeWebSocket.CLOSED);
    expect(result.current.sessions.currentSessionId).toBe('1');
    expect(result.current.sessions.sessions[0]).toMatchObject({
      id: '1',
      title: '你好，请读一下 README',
    });
    const conversations = await listConversations();
    expect(conversations).toHaveLength(1);
    expect(conversations[0].workspacePath).toBe('__unlinked__');
    expect(await rows('1')).toEqual([
      ['USER', [{ type: 'TEXT', text: '  你好，请读一下 README  ' }]],
      [
        'ASSISTANT',
        {
          items: [
            { type: 'THINK', text: '想一想' },
            { type: 'ACTION', text: '', toolName: 'read_file', args: { path: 'README.md' } },
            { type: 'TEXT', text: '这是答案' },
          ],
          metadata: { modelName: 'glm-4-plus', totalTokens: 42, elapsedMs: 7 },
        },
      ],
    ]);
    expect(await AppDatabase.messages.count()).toBe(2);

    // The next message goes under the same id, and the list keeps both exchanges.
    act(() => void result.current.flow.send('第二个问题', options()));
    const second = await openedSocket(2);
    expect(second.url).toBe('ws://localhost:4808/ws?sessionId=1');
    frame(second, { type: 'TEXT', text: '第二个答案', sessionId: '1' });
    frame(second, { type: 'done' });
    await settle();
    expect(shown(result).map(([role]) => role)).toEqual(['USER', 'ASSISTANT', 'USER', 'ASSISTANT']);
    expect(new Set(result.current.flow.messages.map((m) => m.id)).size).toBe(4);
    expect(await listConversations()).toHaveLength(1);
  });

  it.each([
    [null, '请求失败: WebSocket connection failed'],
    [
      '未找到 wrenhaven 命令或 wrenhaven-cli.jar，请先安装 CLI',
      '请求失败: WebSocket connection failed\n后端未能启动: 未找到 wrenhaven 命令或 wrenhaven-cli.jar，请先安装 CLI',
    ],
  ])(
    'stores the error of a refused connection under the stored id (start failure %s)',
    async (problem, text) => {
      const { result } = mountChat(null, problem);
      await settle();
      act(() => void result.current.flow.send('你好', options()));
      await socketCount(1);
      act(() => FakeWebSocket.last().fail());
      await settle();
      expect(shown(result)).toEqual([
        ['USER', '你好'],
        ['ERROR', text],
      ]);
      expect(result.current.flow.isLoading).toBe(false);
      expect(await rows('1')).toEqual([
        ['USER', [{ type: 'TEXT', text: '你好' }]],
        ['ERROR', [{ type: 'ERROR', text }]],
      ]);
    },
  );
});

async function storedConversation(title = '旧会话') {
  const id = String(await saveConversation({ title, timestamp: 't', status: 'active' }));
  return id;
}

async function chatIn(id: string) {
  const mounted = mountChat();
  await settle();
  act(() => mounted.result.current.sessions.setCurrentSessionId(id));
  await settle();
  return mounted;
}

describe('ends of an answer', () => {
  it('stop keeps the partial answer at the end of the list and stores nothing of it', async () => {
    const id = await storedConversation();
    const { result } = await chatIn(id);
    act(() => void result.current.flow.send('写一首诗', options()));
    const ws = await openedSocket();
    frame(ws, { type: 'TEXT', text: '床前' });
    frame(ws, { type: 'THINK', text: '押韵' });
    act(() => result.current.flow.stop());
    await settle();
    expect(ws.readyState).toBe(FakeWebSocket.CLOSED);
    expect(result.current.flow.isLoading).toBe(false);
    expect(shown(result)).toEqual([
      ['USER', '写一首诗'],
      ['ASSISTANT', '押韵|床前'],
    ]);
    expect((await rows(id)).map(([role]) => role)).toEqual(['USER']);
  });

  it.each([
    [{ type: 'error', text: '模型调用失败' }, '模型调用失败'],
    [{ type: 'error' }, '未知错误'],
  ])('an error frame %j shows %s and is not stored', async (errorFrame, text) => {
    const id = await storedConversation();
    const { result } = await chatIn(id);
    act(() => void result.current.flow.send('问', options()));
    const ws = await openedSocket();
    frame(ws, { type: 'TEXT', text: '半截' });
    frame(ws, { ...errorFrame, sessionId: 'another' });
    await settle();
    expect(result.current.flow.isLoading).toBe(false);
    expect(shown(result)).toEqual([
      ['USER', '问'],
      ['ASSISTANT', '半截'],
      ['ERROR', text],
    ]);
    expect((await rows(id)).map(([role]) => role)).toEqual(['USER']);
  });

  it('"done" with nothing accepted ends loading and stores nothing', async () => {
    const id = await storedConversation();
    const { result } = await chatIn(id);
    act(() => void result.current.flow.send('问', options()));
    const ws = await openedSocket();
    frame(ws, { type: 'TEXT', text: '<br/>' });
    frame(ws, { type: 'TEXT', text: '别的会话', sessionId: 'x' });
    frame(ws, { type: 'done' });
    await settle();
    expect(result.current.flow.isLoading).toBe(false);
    expect(shown(result)).toEqual([['USER', '问']]);
    expect((await rows(id)).map(([role]) => role)).toEqual(['USER']);
  });

  it('a socket closed by the server before "done" shows the error and stores what arrived', async () => {
    const id = await storedConversation();
    const { result } = await chatIn(id);
    act(() => void result.current.flow.send('问', options()));
    const ws = await openedSocket();
    frame(ws, { type: 'THINK', text: '想' });
    act(() => {
      ws.receive(JSON.stringify({ type: 'TEXT', text: '写到一半' }));
      // gone before the animation frame drew the last chunk
      ws.close();
    });
    await settle();
    expect(result.current.flow.isLoading).toBe(false);
    expect(shown(result)).toEqual([
      ['USER', '问'],
      ['ASSISTANT', '想|写到一半'],
      ['ERROR', LOST_TEXT],
    ]);
    expect(await rows(id)).toEqual([
      ['USER', [{ type: 'TEXT', text: '问' }]],
      [
        'ASSISTANT',
        {
          items: [
            { type: 'THINK', text: '想' },
            { type: 'TEXT', text: '写到一半' },
          ],
          metadata: {},
        },
      ],
      ['ERROR', [{ type: 'ERROR', text: LOST_TEXT }]],
    ]);
    expect(vi.getTimerCount()).toBe(0);

    // Reopened, it reads the same.
    const other = await storedConversation('别的');
    act(() => result.current.sessions.setCurrentSessionId(other));
    await settle();
    act(() => result.current.sessions.setCurrentSessionId(id));
    await settle();
    expect(shown(result)).toEqual([
      ['USER', '问'],
      ['ASSISTANT', '想|写到一半'],
      ['ERROR', LOST_TEXT],
    ]);
  });

  it('a close after "done" or an error frame adds nothing', async () => {
    const id = await storedConversation();
    const { result } = await chatIn(id);
    for (const end of [{ type: 'done' }, { type: 'error', text: '模型调用失败' }]) {
      act(() => void result.current.flow.send('问', options()));
      const ws = await openedSocket(FakeWebSocket.instances.length + 1);
      frame(ws, { type: 'TEXT', text: '答' });
      frame(ws, end);
      act(() => ws.close());
      await settle();
    }
    expect(shown(result).map(([role]) => role)).toEqual([
      'USER',
      'ASSISTANT',
      'USER',
      'ASSISTANT',
      'ERROR',
    ]);
    expect((await rows(id)).map(([role]) => role)).toEqual(['USER', 'ASSISTANT', 'USER']);
  });

  it('120 s without a counted frame ends loading; the stream may still finish and is stored', async () => {
    const id = await storedConversation();
    const { result } = await chatIn(id);
    act(() => void result.current.flow.send('问', options()));
    const ws = await openedSocket();
    await act(() => vi.advanceTimersByTimeAsync(100_000));
    frame(ws, { type: 'TEXT', text: '慢' });
    await act(() => vi.advanceTimersByTimeAsync(100_000));
    // A chunk that cleans to nothing does not restart the timer.
    frame(ws, { type: 'TEXT', text: '<p></p>' });
    expect(result.current.flow.isLoading).toBe(true);
    await act(() => vi.advanceTimersByTimeAsync(20_000));
    expect(result.current.flow.isLoading).toBe(false);
    expect(console.warn).toHaveBeenCalledWith('[ChatView] Loading timeout (120s), auto-stopping');
    expect(shown(result)).toEqual([
      ['USER', '问'],
      ['ASSISTANT', '慢'],
      ['ERROR', TIMEOUT_TEXT],
    ]);
    expect(ws.readyState).toBe(FakeWebSocket.OPEN);
    frame(ws, { type: 'TEXT', text: '答' });
    frame(ws, { type: 'done' });
    await settle();
    expect(shown(result)).toEqual([
      ['USER', '问'],
      ['ERROR', TIMEOUT_TEXT],
      ['ASSISTANT', '慢答'],
    ]);
    expect((await rows(id)).map(([role]) => role)).toEqual(['USER', 'ASSISTANT']);
  });
});

describe('drawing', () => {
  it('draws a burst of frames once per animation frame; an error shows what came before it', async () => {
    const id = await storedConversation();
    const { result } = await chatIn(id);
    act(() => void result.current.flow.send('问', options()));
    const ws = await openedSocket();
    const seen = result.current.flow.messages;
    act(() => {
      for (const text of ['一', '二', '三']) ws.receive(JSON.stringify({ type: 'TEXT', text }));
    });
    expect(result.current.flow.messages).toBe(seen);
    act(() => vi.advanceTimersByTime(16));
    expect(shown(result)).toEqual([
      ['USER', '问'],
      ['ASSISTANT', '一二三'],
    ]);
    act(() => {
      ws.receive(JSON.stringify({ type: 'TEXT', text: '四' }));
      ws.receive(JSON.stringify({ type: 'error', text: '断了' }));
    });
    expect(shown(result)).toEqual([
      ['USER', '问'],
      ['ASSISTANT', '一二三四'],
      ['ERROR', '断了'],
    ]);
  });
});

describe('overlapping sends', () => {
  it('send only the newest request; the older one never opens or closes a socket', async () => {
    const id = await storedConversation();
    const { result } = await chatIn(id);
    let releaseFirst: (r: Response) => void = () => undefined;
    fetchMock.mockImplementationOnce(
      () => new Promise<Response>((resolve) => (releaseFirst = resolve)),
    );
    act(() => void result.current.flow.send('一', options()));
    await settle();
    act(() => void result.current.flow.send('二', options()));
    const ws = await openedSocket();
    // The first request's registration answers only now.
    releaseFirst(new Response('{}'));
    await settle();
    expect(FakeWebSocket.instances).toHaveLength(1);
    expect(ws.readyState).toBe(FakeWebSocket.OPEN);
    expect(JSON.parse(ws.sent[0]).input).toBe('二');
    frame(ws, { type: 'TEXT', text: '答二' });
    frame(ws, { type: 'done' });
    await settle();
    expect(shown(result)).toEqual([
      ['USER', '一'],
      ['USER', '二'],
      ['ASSISTANT', '答二'],
    ]);
    // Only the newest exchange's timer was running.
    expect(vi.getTimerCount()).toBe(0);
    expect((await rows(id)).map(([role]) => role)).toEqual(['USER', 'USER', 'ASSISTANT']);
  });

  it('a send while an answer streams closes the old socket and starts fresh buffers', async () => {
    const id = await storedConversation();
    const { result } = await chatIn(id);
    act(() => void result.current.flow.send('一', options()));
    const first = await openedSocket();
    frame(first, { type: 'TEXT', text: '答一的一半' });
    act(() => void result.current.flow.send('二', options()));
    const second = await openedSocket(2);
    expect(first.readyState).toBe(FakeWebSocket.CLOSED);
    frame(second, { type: 'TEXT', text: '答二' });
    frame(second, { type: 'done' });
    await settle();
    expect(shown(result)).toEqual([
      ['USER', '一'],
      ['ASSISTANT', '答一的一半'],
      ['USER', '二'],
      ['ASSISTANT', '答二'],
    ]);
    expect(result.current.flow.isLoading).toBe(false);
  });

  it('ids never collide, even within one millisecond', async () => {
    vi.spyOn(Date, 'now').mockReturnValue(1_700_000_000_000);
    const id = await storedConversation();
    const { result } = await chatIn(id);
    act(() => void result.current.flow.send('一', options()));
    const ws = await openedSocket();
    frame(ws, { type: 'TEXT', text: 'a' });
    frame(ws, { type: 'error', text: 'x' });
    act(() => void result.current.flow.send('二', options()));
    await socketCount(2);
    act(() => FakeWebSocket.last().fail());
    await settle();
    const ids = result.current.flow.messages.map((m) => m.id);
    expect(ids).toHaveLength(5);
    expect(new Set(ids).size).toBe(5);
  });
});

describe('another conversation while an answer streams', () => {
  it('shows the other one; the running answer is stored under its own conversation only', async () => {
    const first = await storedConversation('一');
    const other = await storedConversation('二');
    await store.addMessage({
      conversationId: other,
      role: 'USER',
      timestamp: 't',
      contents: '[{"type":"TEXT","text":"二的历史"}]',
    });
    const { result } = await chatIn(first);
    act(() => void result.current.flow.send('问一', options()));
    const ws = await openedSocket();
    frame(ws, { type: 'TEXT', text: '答一' });
    act(() => result.current.sessions.setCurrentSessionId(other));
    await settle();
    expect(shown(result)).toEqual([['USER', '二的历史']]);
    expect(result.current.flow.isLoading).toBe(false);
    frame(ws, { type: 'TEXT', text: '续' });
    frame(ws, { type: 'done' });
    await settle();
    expect(shown(result)).toEqual([['USER', '二的历史']]);
    expect((await rows(first)).map(([role]) => role)).toEqual(['USER', 'ASSISTANT']);
    expect((await rows(other)).map(([role]) => role)).toEqual(['USER']);

    // Back again: the stored answer is there.
    act(() => result.current.sessions.setCurrentSessionId(first));
    await settle();
    expect(shown(result)).toEqual([
      ['USER', '问一'],
      ['ASSISTANT', '答一续'],
    ]);
  });

  it('drops a load of the former conversation that answers late', async () => {
    const first = await storedConversation('一');
    const other = await storedConversation('二');
    await store.addMessage({
      conversationId: first,
      role: 'USER',
      timestamp: 't',
      contents: '[{"type":"TEXT","text":"一的历史"}]',
    });
    const { result } = mountChat();
    await settle();
    let answerLate: (rows: store.MessageRecord[]) => void = () => undefined;
    vi.mocked(store.getMessages).mockImplementationOnce(
      () => new Promise((resolve) => (answerLate = resolve)),
    );
    act(() => result.current.sessions.setCurrentSessionId(first));
    await settle();
    act(() => result.current.sessions.setCurrentSessionId(other));
    await settle();
    answerLate(await AppDatabase.messages.toArray());
    await settle();
    expect(shown(result)).toEqual([]);
  });

  it('deleting the running conversation ends its stream and leaves no row', async () => {
    const id = await storedConversation();
    const { result } = await chatIn(id);
    act(() => void result.current.flow.send('问', options()));
    const ws = await openedSocket();
    frame(ws, { type: 'TEXT', text: '答' });
    act(() => result.current.sessions.handleDeleteSession(id));
    expect(ws.readyState).toBe(FakeWebSocket.CLOSED);
    frame(ws, { type: 'done' });
    await settle();
    expect(result.current.flow.isLoading).toBe(false);
    expect(await AppDatabase.messages.count()).toBe(0);
    expect(await listConversations()).toHaveLength(0);
  });
});

describe('the model picker', () => {
  it('stores the whole choice id and selects the picked model of its provider', async () => {
    const { result, onActiveProviderChange } = mountChat();
    act(() => result.current.flow.changeModel('p1__glm-4-flash'));
    await settle();
    expect(onActiveProviderChange).toHaveBeenCalledWith('p1__glm-4-flash');
    const calls = fetchMock.mock.calls.map(([url, init]) => [url, init?.body]);
    expect(calls[0][0]).toBe('http://localhost:4808/chat/models/add');
    expect(JSON.parse(calls[0][1])).toMatchObject({ name: 'glm-4-flash', model: 'glm-4-flash' });
    expect(calls[1]).toEqual(['http://localhost:4808/chat/models/select', 'modelName=glm-4-flash']);
    act(() => result.current.flow.changeModel('nobody__x'));
    expect(onActiveProviderChange).toHaveBeenCalledTimes(1);
  });
});
