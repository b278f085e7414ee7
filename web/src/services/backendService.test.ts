import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeNativeHost, loggedLines, removeNativeHost } from '../test/fakeNativeHost';
import { FakeWebSocket } from '../test/fakeWebSocket';
import { backendService, waitForReady } from './backendService';

beforeEach(() => {
  vi.useFakeTimers();
  FakeWebSocket.reset();
  vi.stubGlobal('WebSocket', FakeWebSocket);
  for (const level of ['log', 'warn', 'error', 'debug'] as const) {
    vi.spyOn(console, level).mockImplementation(() => undefined);
  }
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  removeNativeHost();
});

// Every new socket reports an error at once, as a refused port does.
function refuseEverySocket() {
  vi.stubGlobal(
    'WebSocket',
    class extends FakeWebSocket {
      constructor(url: string) {
        super(url);
        queueMicrotask(() => this.fail());
      }
    },
  );
}

describe('waitForReady', () => {
  it('gives up after the attempts of a refusing port, pausing 500 ms between them', async () => {
    refuseEverySocket();
    let answer: boolean | undefined;
    void waitForReady(4808).then((ready) => (answer = ready));
    await vi.advanceTimersByTimeAsync(59 * 500 - 1);
    expect(answer).toBeUndefined();
    await vi.advanceTimersByTimeAsync(1);
    expect(answer).toBe(false);
    expect(FakeWebSocket.instances).toHaveLength(60);
    expect(FakeWebSocket.instances[0].url).toBe('ws://localhost:4808/ws');
  });

  it('ends a hanging attempt after 1,000 ms and starts the next 500 ms later', async () => {
    let answer: boolean | undefined;
    void waitForReady(5000, 3).then((ready) => (answer = ready));
    await vi.advanceTimersByTimeAsync(999);
    expect(FakeWebSocket.instances).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(FakeWebSocket.instances[0].readyState).toBe(FakeWebSocket.CLOSED);
    await vi.advanceTimersByTimeAsync(499);
    expect(FakeWebSocket.instances).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(FakeWebSocket.instances).toHaveLength(2);
    // A late open of the abandoned first socket changes nothing.
    FakeWebSocket.instances[0].open();
    await vi.advanceTimersByTimeAsync(2_500);
    expect(answer).toBe(false);
    expect(FakeWebSocket.instances).toHaveLength(3);
    expect(console.warn).toHaveBeenCalledWith('[backendService] 后端就绪超时');
  });

  it('answers true once a socket opens, and closes it', async () => {
    const ready = waitForReady(4808);
    await vi.advanceTimersByTimeAsync(1_000 + 500);
    const second = FakeWebSocket.last();
    second.open();
    await expect(ready).resolves.toBe(true);
    expect(second.readyState).toBe(FakeWebSocket.CLOSED);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(FakeWebSocket.instances).toHaveLength(2);
  });
});

describe('backendService.start', () => {
  it('answers null outside the shell without calling anything', async () => {
    expect(await backendService.start('', 4808)).toBeNull();
    expect(FakeWebSocket.instances).toHaveLength(0);
  });

  it('starts, waits and writes its shell-log lines', async () => {
    const invoke = fakeNativeHost({ start_backend: () => 4242, write_app_log: () => null });
    const started = backendService.start('/w', 4808);
    await vi.advanceTimersByTimeAsync(0);
    FakeWebSocket.last().open();
    expect(await started).toBe(4808);
    expect(invoke).toHaveBeenCalledWith('start_backend', { workspacePath: '/w', port: 4808 });
    expect(loggedLines(invoke)).toEqual([
      'backendService.start called, workspacePath=/w, port=4808',
      'startBackend returned PID=4242',
      'backend ready on port 4808',
    ]);
  });

  it('answers null after the readiness wait runs out', async () => {
    refuseEverySocket();
    const invoke = fakeNativeHost({ start_backend: () => 0, write_app_log: () => null });
    const started = backendService.start('', 4808);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(await started).toBeNull();
    expect(loggedLines(invoke).at(-1)).toBe('waitForReady timeout');
    expect(console.error).toHaveBeenCalledWith('[backendService] 后端启动超时');
  });

  it.each([
    ['the busy-port message', '端口 4808 已被其他程序占用，请关闭占用该端口的程序', 1],
    ['any other failure', '启动后端失败: No such file or directory (os error 2)', 0],
  ])('shows a message box only for %s', async (_name, text, boxes) => {
    const invoke = fakeNativeHost({
      start_backend: () => {
        throw text;
      },
      write_app_log: () => null,
      'plugin:dialog|message': () => null,
    });
    expect(await backendService.start('', 4808)).toBeNull();
    expect(loggedLines(invoke).at(-1)).toBe('start failed: ' + text);
    const shown = invoke.mock.calls.filter(([cmd]) => cmd === 'plugin:dialog|message');
    expect(shown).toHaveLength(boxes);
    if (boxes) expect(shown[0][1]).toMatchObject({ message: text });
  });
});
