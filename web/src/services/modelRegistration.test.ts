import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { ChatSocketClient } from './chatSocket';
import { registerModel, selectModel } from './modelRegistration';

const provider = { apiUrl: 'https://api.example/v1', apiKey: 'sk-1', model: 'glm-4.7', type: '' };
let fetchMock: ReturnType<typeof vi.fn>;

beforeEach(() => {
  fetchMock = vi.fn();
  vi.stubGlobal('fetch', fetchMock);
  vi.spyOn(console, 'log').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  ChatSocketClient.getInstance().setBackendPort(null);
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

it('posts the registration, then the form-encoded select', async () => {
  ChatSocketClient.getInstance().setBackendPort(5001);
  fetchMock.mockResolvedValue(new Response('ok'));
  await selectModel({ ...provider, model: 'a/b c' });
  const [[addUrl, add], [selectUrl, select]] = fetchMock.mock.calls;
  expect(addUrl).toBe('http://localhost:5001/chat/models/add');
  expect(add.method).toBe('POST');
  expect(add.headers).toEqual({ 'Content-Type': 'application/json' });
  expect(add.body).toBe(
    '{"name":"a/b c","apiUrl":"https://api.example/v1","apiKey":"sk-1","model":"a/b c",' +
      '"provider":"openai","timeout":"PT120S"}',
  );
  expect(selectUrl).toBe('http://localhost:5001/chat/models/select');
  expect(select.headers).toEqual({ 'Content-Type': 'application/x-www-form-urlencoded' });
  expect(select.body).toBe('modelName=a%2Fb%20c');
});

it.each([
  ['a failure status', () => fetchMock.mockResolvedValue(new Response('bad', { status: 500 }))],
  ['a stopped server', () => fetchMock.mockRejectedValue(new TypeError('Failed to fetch'))],
])('never selects after %s and never rejects', async (_name, arrange) => {
  arrange();
  await expect(registerModel({ ...provider, type: 'zhipu' }, true)).resolves.toBeUndefined();
  expect(fetchMock).toHaveBeenCalledTimes(1);
  expect(fetchMock.mock.calls[0][0]).toBe('http://localhost:4808/chat/models/add');
  expect(JSON.parse(fetchMock.mock.calls[0][1].body).provider).toBe('zhipu');
  expect(vi.mocked(console.warn).mock.calls[0][0]).toBe('[ChatView] 注册模型失败:');
});

it('registers without selecting by default', async () => {
  fetchMock.mockResolvedValue(new Response('ok'));
  await registerModel(provider);
  expect(fetchMock).toHaveBeenCalledTimes(1);
  expect(console.log).toHaveBeenCalledWith('[ChatView] 模型已注册:', 'glm-4.7');
});
