import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeWebSocket } from '../test/fakeWebSocket';
import { toChatAttachment } from './chatAttachments';
import { ChatSocketClient } from './chatSocket';

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

let client: ChatSocketClient;
let frames: unknown[];

beforeEach(() => {
  FakeWebSocket.reset();
  vi.stubGlobal('WebSocket', FakeWebSocket);
  vi.spyOn(console, 'log').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  client = new ChatSocketClient();
  frames = [];
  client.registerCallback((frame) => frames.push(frame));
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

// Starts a send and lets its socket open; answers the socket.
async function send(request: Parameters<ChatSocketClient['sendMessage']>[0]) {
  const sent = client.sendMessage(request);
  const ws = FakeWebSocket.last();
  ws.open();
  await sent;
  return ws;
}

describe('chat URL', () => {
  it.each([
    [undefined, null, null, 'ws://localhost:4808/ws'],
    ['12', 'C:\\My Work', null, 'ws://localhost:4808/ws?sessionId=12&X-Session-Cwd=C%3A%5CMy+Work'],
    [undefined, '/home/u/a&b', 5000, 'ws://localhost:5000/ws?X-Session-Cwd=%2Fhome%2Fu%2Fa%26b'],
    ['temp-1', null, 5000, 'ws://localhost:5000/ws?sessionId=temp-1'],
  ])('session %s, folder %s, port %s', (sessionId, folder, port, expected) => {
    client.setWorkspacePath(folder);
    client.setBackendPort(port);
    expect(client.getWebSocketUrl(sessionId)).toBe(expected);
  });

  it('falls back to the default port when the port is cleared', () => {
    client.setBackendPort(5000);
    client.setBackendPort(null);
    expect(client.getWebSocketUrl()).toBe('ws://localhost:4808/ws');
  });
});

describe('sendMessage', () => {
  it('sends the request without its session id, optional members only when given', async () => {
    const ws = await send({ input: 'hi', model: 'm', agent: 'default', sessionId: '7' });
    expect(ws.url).toContain('sessionId=7');
    expect(ws.sent).toEqual(['{"input":"hi","model":"m","agent":"default"}']);

    const attachments = [toChatAttachment({ name: 'a.txt', type: 'text', content: 'text' })];
    const second = await send({
      input: 'x',
      model: 'm',
      agent: 'bash',
      cwd: '/w',
      attachments,
      sessionId: '7',
    });
    expect(JSON.parse(second.sent[0])).toEqual({
      input: 'x',
      model: 'm',
      agent: 'bash',
      cwd: '/w',
      attachments: [{ type: 'file', name: 'a.txt', data: 'text', mimeType: 'text/plain' }],
    });
    expect(Object.keys(JSON.parse(second.sent[0]))).toEqual([
      'input',
      'model',
      'agent',
      'cwd',
      'attachments',
    ]);
  });

  it('hands frames on, drops what is not a JSON object, and closes on [DONE]', async () => {
    const ws = await send({ input: 'q', model: 'm', agent: 'default' });
    ws.receive('{"type":"TEXT","text":"a"}');
    ws.receive('not json');
    ws.receive('42');
    ws.receive(new ArrayBuffer(2));
    ws.receive('{"type":"done","totalTokens":3}');
    expect(frames).toEqual([
      { type: 'TEXT', text: 'a' },
      { type: 'done', totalTokens: 3 },
    ]);
    expect(console.warn).toHaveBeenCalledWith(
      '[WS] Failed to parse message:',
      'not json',
      expect.anything(),
    );
    ws.receive('  [DONE]\n');
    expect(ws.readyState).toBe(FakeWebSocket.CLOSED);
    expect(client.activeWs).toBeNull();
    expect(frames).toHaveLength(2);
  });

  it('keeps the stream going when the callback throws', async () => {
    let calls = 0;
    client.registerCallback(() => {
      calls += 1;
      throw new Error('view failed');
    });
    const ws = await send({ input: 'q', model: 'm', agent: 'default' });
    ws.receive('{"type":"TEXT"}');
    ws.receive('{"type":"TEXT"}');
    expect(calls).toBe(2);
  });

  it('closes the running socket first; its late frames never reach the callback', async () => {
    const first = await send({ input: 'one', model: 'm', agent: 'default' });
    const second = await send({ input: 'two', model: 'm', agent: 'default' });
    expect(first.readyState).toBe(FakeWebSocket.CLOSED);
    first.receive('{"type":"TEXT","text":"late"}');
    second.receive('{"type":"TEXT","text":"now"}');
    expect(frames).toEqual([{ type: 'TEXT', text: 'now' }]);

    client.cancel();
    expect(second.readyState).toBe(FakeWebSocket.CLOSED);
    second.receive('{"type":"TEXT","text":"after cancel"}');
    expect(frames).toHaveLength(1);
  });

  it('closes a socket that opens after its request was replaced or cancelled', async () => {
    const pending = client.sendMessage({ input: 'slow', model: 'm', agent: 'default' });
    const slow = FakeWebSocket.last();
    client.cancel();
    slow.open();
    await pending;
    expect(slow.readyState).toBe(FakeWebSocket.CLOSED);
    expect(slow.sent).toEqual([]);
    expect(client.activeWs).toBeNull();

    const replaced = client.sendMessage({ input: 'a', model: 'm', agent: 'default' });
    const firstSocket = FakeWebSocket.last();
    const current = send({ input: 'b', model: 'm', agent: 'default' });
    firstSocket.fail();
    await expect(replaced).resolves.toBeUndefined();
    const ws = await current;
    expect(client.activeWs).toBe(ws as unknown as WebSocket);
  });

  it.each([
    ['error', (ws: FakeWebSocket) => ws.fail(), 'WebSocket connection failed'],
    ['close', (ws: FakeWebSocket) => ws.close(), 'WebSocket closed before connected'],
  ])('rejects when the connection ends by %s', async (_name, end, message) => {
    const sent = client.sendMessage({ input: 'q', model: 'm', agent: 'default' });
    end(FakeWebSocket.last());
    await expect(sent).rejects.toThrow(message);
  });

  it('forgets the socket when the server closes it, and tells only then', async () => {
    const lost = vi.fn();
    const sent = client.sendMessage({ input: 'q', model: 'm', agent: 'default' }, lost);
    const ws = FakeWebSocket.last();
    ws.open();
    await sent;
    ws.close();
    await flush();
    expect(client.activeWs).toBeNull();
    expect(lost).toHaveBeenCalledTimes(1);

    // Closed by the page: "[DONE]", cancel, a new send.
    for (const end of [
      (s: FakeWebSocket) => s.receive('[DONE]'),
      () => client.cancel(),
      () => void client.sendMessage({ input: 'next', model: 'm', agent: 'default' }),
    ]) {
      const own = vi.fn();
      const next = client.sendMessage({ input: 'q', model: 'm', agent: 'default' }, own);
      const socket = FakeWebSocket.last();
      socket.open();
      await next;
      end(socket);
      expect(socket.readyState).toBe(FakeWebSocket.CLOSED);
      expect(own).not.toHaveBeenCalled();
    }
  });
});

describe('toChatAttachment', () => {
  it.each([
    [
      'JPEG data URL',
      { name: 'p.jpg', type: 'image' as const, content: 'data:image/jpeg;base64,/9j/AA==' },
      { type: 'image', name: 'p.jpg', data: '/9j/AA==', mimeType: 'image/jpeg' },
    ],
    [
      'image content that is not a data URL',
      { name: 'p', type: 'image' as const, content: 'iVBOR' },
      { type: 'image', name: 'p', data: 'iVBOR', mimeType: 'image/png' },
    ],
    [
      'data URL without data',
      { name: 'p', type: 'image' as const, content: 'data:image/gif;base64,' },
      { type: 'image', name: 'p', data: 'data:image/gif;base64,', mimeType: 'image/png' },
    ],
  ])('%s', (_name, source, expected) => {
    expect(toChatAttachment(source)).toEqual(expected);
  });
});
