import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ChatSocketClient } from '../services/chatSocket';
import { INITIAL_APP_SETTINGS, settingsService } from '../services/settingsService';
import { fakeNativeHost, loggedLines, removeNativeHost } from '../test/fakeNativeHost';
import { FakeWebSocket } from '../test/fakeWebSocket';
import type { AppSettings } from '../types/settings';
import { PROBE_INTERVAL_MS, useBackend } from './useBackend';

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
  it('follows a back end that goes and comes back within seconds', async () => {
    const { result, unmount } = renderHook(() => useBackend());
    await settle();
    expect(result.current.backendStatus).toBe('connecting');
    expect(result.current.backendPortRef.current).toBe(4808);
    const standing = FakeWebSocket.instances[0];
    expect(standing.url).toBe('ws://localhost:4808/ws');
    act(() => standing.open());
    expect(result.current.backendStatus).toBe('connected');
    expect(result.current.backendPort).toBeNull();
    // While the standing socket is open, probes send nothing.
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    expect(fetchMock.mock.calls).toHaveLength(1);

    // The back end goes: its socket closes and the probe that follows at once reports it.
    act(() => standing.close());
    await settle();
    expect(result.current.backendStatus).toBe('disconnected');

    // A server that comes back is found within seconds, on 4808, and watched again.
    modelsUp = true;
    await act(() => vi.advanceTimersByTimeAsync(PROBE_INTERVAL_MS));
    expect(PROBE_INTERVAL_MS).toBeLessThanOrEqual(5_000);
    expect(result.current.backendStatus).toBe('connected');
    expect(result.current.backendPort).toBe(4808);
    expect(ChatSocketClient.getInstance().getBackendPort()).toBe(4808);
    expect(FakeWebSocket.instances).toHaveLength(2);
    const again = FakeWebSocket.last();
    act(() => again.open());
    modelsUp = false;
    act(() => again.close());
    await settle();
    expect(result.current.backendStatus).toBe('disconnected');

    unmount();
    const calls = fetchMock.mock.calls.length;
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    expect(fetchMock.mock.calls.length).toBe(calls);
    expect(FakeWebSocket.instances).toHaveLength(2);
  });

  it('a standing socket that closes while the back end still answers keeps "connected"', async () => {
    modelsUp = true;
    const { result } = renderHook(() => useBackend());
    await settle();
    act(() => FakeWebSocket.instances[0].open());
    act(() => FakeWebSocket.instances[0].close());
    await settle();
    expect(result.current.backendStatus).toBe('connected');
    expect(FakeWebSocket.instances).toHaveLength(2);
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

  it('reports disconnected and why when the start fails, until a back end answers', async () => {
    const missing = '未找到 wrenhaven 命令或 wrenhaven-cli.jar，请先安装 CLI';
    fakeNativeHost({
      start_backend: () => {
        throw missing;
      },
      write_app_log: () => null,
    });
    const { result } = renderHook(() => useBackend());
    await act(() =>
      result.current.startBackend(4808, vi.fn(), Promise.resolve(INITIAL_APP_SETTINGS)),
    );
    expect(result.current.backendStatus).toBe('disconnected');
    expect(result.current.startProblem).toBe(missing);
    expect(result.current.backendPort).toBeNull();
    expect(ChatSocketClient.getInstance().getBackendPort()).toBeNull();

    // The user starts one by hand.
    modelsUp = true;
    await act(() => vi.advanceTimersByTimeAsync(PROBE_INTERVAL_MS));
    expect(result.current.backendStatus).toBe('connected');
    expect(result.current.startProblem).toBeNull();
  });

  it('names a start that never became ready', async () => {
    fakeNativeHost({ start_backend: () => 77, write_app_log: () => null });
    const { result } = renderHook(() => useBackend());
    let done!: Promise<void>;
    act(() => {
      done = result.current.startBackend(4808, vi.fn(), Promise.resolve(INITIAL_APP_SETTINGS));
    });
    await settle();
    for (const ws of FakeWebSocket.instances) ws.fail();
    // every readiness attempt is refused at once
    vi.stubGlobal(
      'WebSocket',
      class extends FakeWebSocket {
        constructor(url: string) {
          super(url);
          queueMicrotask(() => this.fail());
        }
      },
    );
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    await act(() => done);
    expect(result.current.backendStatus).toBe('disconnected');
    expect(result.current.startProblem).toBe('后端启动超时');
  });
});
