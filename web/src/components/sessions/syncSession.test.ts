import { beforeEach, describe, expect, it, vi } from 'vitest';
import { AppDatabase, addMessage, getMessages } from '../../store';
import { freshDatabase } from '../../test/freshDatabase';
import { syncSession } from './syncSession';

let reply: () => Response | Promise<Response>;
const fetchMock = vi.fn(async (_url: string) => reply());

beforeEach(async () => {
  await freshDatabase();
  fetchMock.mockClear();
  vi.stubGlobal('fetch', fetchMock);
  for (const level of ['log', 'warn', 'error'] as const) {
    vi.spyOn(console, level).mockImplementation(() => undefined);
  }
  await addMessage({
    conversationId: '7',
    role: 'USER',
    timestamp: 't',
    contents: '[{"type":"TEXT","text":"本地"}]',
  });
  await addMessage({ conversationId: '8', role: 'USER', timestamp: 't', contents: '[]' });
});

const json = (body: unknown, status = 200) => new Response(JSON.stringify(body), { status });
const texts = async (id: string) =>
  (await getMessages(id)).map((m) => [m.role, JSON.parse(m.contents)[0]?.text, m.workspacePath]);

describe('download of a conversation', () => {
  it('replaces the local messages with the remote ones, roles upper-cased', async () => {
    reply = () =>
      json({
        data: [
          { role: 'user', content: '问' },
          { role: 'assistant', content: '答' },
          { content: '无角色' },
        ],
      });
    await syncSession('7', 5000);
    expect(fetchMock.mock.calls[0][0]).toBe('http://localhost:5000/chat/messages?sessionId=7');
    expect(await texts('7')).toEqual([
      ['USER', '问', undefined],
      ['ASSISTANT', '答', undefined],
      ['USER', '无角色', undefined],
    ]);
    expect(await getMessages('8')).toHaveLength(1);
  });

  it('takes a bare list and the default port', async () => {
    reply = () => json([{ role: 'user', content: 'x' }]);
    await syncSession('7', null);
    expect(fetchMock.mock.calls[0][0]).toBe('http://localhost:4808/chat/messages?sessionId=7');
    expect(await texts('7')).toEqual([['USER', 'x', undefined]]);
  });

  it.each([
    ['an empty list', () => json({ data: [] })],
    ['a list that is no list', () => json({ data: { a: 1 } })],
    ['a failure status', () => json({ data: [{ content: 'x' }] }, 500)],
    ['a reply that is not JSON', () => new Response('<html>')],
    ['a refused connection', () => Promise.reject(new TypeError('Failed to fetch'))],
  ])('leaves the local messages after %s', async (_, answer) => {
    reply = answer;
    await syncSession('7', 4808);
    expect(await texts('7')).toEqual([['USER', '本地', undefined]]);
  });
});

it('keeps the old history whole when storing the new one fails half-way', async () => {
  reply = () => json({ data: [{ role: 'user', content: 'x' }] });
  const bulkAdd = vi
    .spyOn(AppDatabase.messages, 'bulkAdd')
    .mockRejectedValueOnce(new Error('quota'));
  await syncSession('7', 4808);
  expect(bulkAdd).toHaveBeenCalledOnce();
  expect(await texts('7')).toEqual([['USER', '本地', undefined]]);
});
