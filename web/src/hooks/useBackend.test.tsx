import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ChatSocketClient } from '../services/chatSocket';
import { INITIAL_APP_SETTINGS, settingsService } from '../services/settingsService';
import { fakeNativeHost, loggedLines, removeNativeHost } from '../test/fakeNativeHost';
import { FakeWebSocket } from '../test/fakeWebSocket';
import type { AppSettings } from '../types/settings';
import { useBackend } from './useBackend';

let fetchMock: ReturnType<typeof vi.fn>;
let modelsUp: boolean;

beforeEach(() => {
  vi.useFakeTimers();
  FakeWebSocket.reset();
  vi.stubGlobal('WebSocket', FakeWebSocket);
  modelsUp = false;
  fetchMock = vi.fn(async (url: string) => {
    if (url === 'http://localhost:4808/chat/models') {
      if (!modelsUp) throw new TypeError('Failed to fetch');
      return new Response('[]');
    }
    if (url.startsWith('http://localhost:4808/chat/models/fetch?')) {
      return new Response(JSON.stringify({ data: [{ id: 'glm-4.7', ownedBy: 'zhipu' }] }));
    }
    return new Response('ok');
  });
  vi.stubGlobal('fetch', fetchMock);
  for (const level of ['log', 'warn', 'error', 'debug'] as const) {
    vi.spyOn(console, level).mockImplementation(() => undefined);
  }
  ChatSocketClient.getInstance().setBackendPort(null);
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  removeNativeHost();
});

const settle = () => act(() => vi.advanceTimersByTimeAsync(0));

describe('status', () => {
  it('turns connected when the standing socket opens, and probes every 30 s', async () => {
    const { result, unmount } = renderHook(() => useBackend());
    await settle();
    expect(result.current.backendStatus).toBe('connecting');
    expect(result.current.backendPortRef.current).toBe(4808);
    const standing = FakeWebSocket.instances[0];
    expect(standing.url).toBe('ws://localhost:4808/ws');
    act(() => standing.open());
    expect(result.current.backendStatus).toBe('connected');
    expect(result.current.backendPort).toBeNull();

    // The socket goes; the next probe fails and reports the loss.
    act(() => standing.close());
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    expect(result.current.backendStatus).toBe('disconnected');

    // A server that comes back is found at the next probe, on 4808.
    modelsUp = true;
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    expect(result.current.backendStatus).toBe('connected');
    expect(result.current.backendPort).toBe(4808);
    expect(ChatSocketClient.getInstance().getBackendPort()).toBe(4808);
    expect(FakeWebSocket.instances).toHaveLength(1);

    unmount();
    const calls = fetchMock.mock.calls.length;
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    expect(fetchMock.mock.calls.length).toBe(calls);
  });

  it('stays connecting while probes fail before any connection', async () => {
    const { result } = renderHook(() => useBackend());
    await act(() => vi.advanceTimersByTimeAsync(90_000));
    expect(result.current.backendStatus).toBe('connecting');
  });
});

describe('startBackend', () => {
  function host(globalModel: unknown) {
    return fakeNativeHost({
      start_backend: () => 77,
      write_app_log: () => null,
      read_global_chat_model: () => globalModel,
    });
  }

  // Lets the readiness socket (the newest one) open.
  async function openReadiness() {
    await settle();
    act(() => FakeWebSocket.last().open());
    await settle();
  }

  it('imports remote models only after the stored settings have loaded', async () => {
    const invoke = host({ apiUrl: 'https://g', apiKey: 'k', model: '' });
    const save = vi.spyOn(settingsService, 'save').mockResolvedValue();
    let state: AppSettings = INITIAL_APP_SETTINGS;
    const update = (fn: (s: AppSettings) => AppSettings) => (state = fn(state));
    let finishLoad!: (s: AppSettings) => void;
    const loaded = new Promise<AppSettings>((resolve) => (finishLoad = resolve));

    const { result } = renderHook(() => useBackend());
    let done!: Promise<void>;
    act(() => {
      done = result.current.startBackend(4808, update, loaded);
    });
    await openReadiness();
    expect(result.current.backendStatus).toBe('connected');
    expect(result.current.backendPort).toBe(4808);
    expect(ChatSocketClient.getInstance().getBackendPort()).toBe(4808);
    expect(fetchMock.mock.calls.some(([url]) => String(url).includes('/fetch?'))).toBe(false);
    expect(state).toBe(INITIAL_APP_SETTINGS);

    const stored = { ...INITIAL_APP_SETTINGS, theme: 'light' as const, cliPort: 4808 };
    state = stored;
    finishLoad(stored);
    await act(() => done);
    expect(state.theme).toBe('light');
    expect(state.providers.map((p) => p.id)).toEqual(['model_glm-4_7']);
    expect(state.activeProviderId).toBe('model_glm-4_7');
    expect(save).toHaveBeenCalledWith(state);
    expect(loggedLines(invoke)).toEqual([
      'Starting backend on port 4808',
      'backendService.start called, workspacePath=, port=4808',
      'startBackend returned PID=77',
      'backend ready on port 4808',
    ]);
  });

  it('skips the import when the settings never loaded', async () => {
    host({ apiUrl: 'https://g', apiKey: 'k', model: '' });
    const save = vi.spyOn(settingsService, 'save').mockResolvedValue();
    const update = vi.fn();
    const { result } = renderHook(() => useBackend());
    let done!: Promise<void>;
    act(() => {
      done = result.current.startBackend(4808, update, Promise.reject(new Error('db closed')));
    });
    await openReadiness();
    await act(() => done);
    expect(update).not.toHaveBeenCalled();
    expect(save).not.toHaveBeenCalled();
    expect(result.current.backendStatus).toBe('connected');
  });

  it('reports disconnected when the start fails', async () => {
    fakeNativeHost({
      start_backend: () => {
        throw '未找到 wrenhaven 命令';
      },
      write_app_log: () => null,
    });
    const { result } = renderHook(() => useBackend());
    await act(() =>
      result.current.startBackend(4808, vi.fn(), Promise.resolve(INITIAL_APP_SETTINGS)),
    );
    expect(result.current.backendStatus).toBe('disconnected');
    expect(result.current.backendPort).toBeNull();
    expect(ChatSocketClient.getInstance().getBackendPort()).toBeNull();
  });
});
