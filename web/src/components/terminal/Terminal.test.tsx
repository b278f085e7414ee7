import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { removeFakeBridge, spyConsole } from '../../test/fakeBridge';
import { Terminal } from './Terminal';
import { TERMINAL_THEMES } from './terminalThemes';

// A stand-in emulator that records what the panel does with it, and the body's size in cells
// as the fit add-on would work it out.
const { FakeXTerm, body } = vi.hoisted(() => {
  class FakeXTerm {
    static made: FakeXTerm[] = [];
    rows = 0;
    cols = 0;
    options: Record<string, unknown>;
    written: string[] = [];
    disposed = false;
    cleared = false;
    focused = 0;
    pasted: string[] = [];
    selection = '';
    onInput: (data: string) => void = () => {};
    keys: (e: KeyboardEvent) => boolean = () => true;
    constructor(options: Record<string, unknown>) {
      this.options = { ...options };
      FakeXTerm.made.push(this);
    }
    loadAddon(addon: { activate(t: FakeXTerm): void }) {
      addon.activate(this);
    }
    open() {}
    write(data: string, done?: () => void) {
      if (data) this.written.push(data);
      done?.();
    }
    writeln(data: string) {
      this.written.push(data + '\r\n');
    }
    onData(fn: (data: string) => void) {
      this.onInput = fn;
    }
    attachCustomKeyEventHandler(fn: (e: KeyboardEvent) => boolean) {
      this.keys = fn;
    }
    clear() {
      this.cleared = true;
    }
    focus() {
      this.focused++;
    }
    dispose() {
      this.disposed = true;
    }
    getSelection() {
      return this.selection;
    }
    paste(text: string) {
      this.pasted.push(text);
    }
  }
  return { FakeXTerm, body: { cells: { rows: 24, cols: 80 } } };
});
vi.mock('@xterm/xterm', () => ({ Terminal: FakeXTerm }));
vi.mock('@xterm/addon-fit', () => ({
  FitAddon: class {
    term!: InstanceType<typeof FakeXTerm>;
    activate(term: InstanceType<typeof FakeXTerm>) {
      this.term = term;
    }
    fit() {
      this.term.rows = body.cells.rows;
      this.term.cols = body.cells.cols;
    }
  },
}));

// Frames, size watches and the bridge, all driven by the test.
let frames: FrameRequestCallback[];
let sizeWatchers: (() => void)[];
let calls: [string, unknown][];
let listeners: Map<number, (payload: unknown) => void>;
let answers: Record<string, (args: unknown) => Promise<unknown>>;
let bodyShown: boolean;

function installBridge() {
  let next = 0;
  window.__WRENHAVEN_INTERNALS__ = {
    invoke: async (cmd: string, args?: unknown) => {
      calls.push([cmd, args]);
      return answers[cmd] ? answers[cmd](args) : null;
    },
    listen: async (_event: string, handler: (payload: unknown) => void) => {
      calls.push(['listen', _event]);
      listeners.set(++next, handler);
      return next;
    },
    unlisten: (_event: string, id: number) => void listeners.delete(id),
    deliver: () => {},
  };
}
const output = (payload: string) => act(() => [...listeners.values()].forEach((l) => l(payload)));
const runFrames = () =>
  act(() => {
    const due = frames;
    frames = [];
    due.forEach((f) => f(0));
  });
const settle = () => act(() => vi.advanceTimersByTimeAsync(60));
const names = () => calls.map(([cmd]) => cmd);
const last = () => FakeXTerm.made[FakeXTerm.made.length - 1];

beforeEach(() => {
  spyConsole();
  vi.useFakeTimers();
  FakeXTerm.made = [];
  body.cells = { rows: 24, cols: 80 };
  frames = [];
  sizeWatchers = [];
  calls = [];
  listeners = new Map();
  answers = {};
  bodyShown = true;
  vi.stubGlobal('requestAnimationFrame', (f: FrameRequestCallback) => frames.push(f));
  vi.stubGlobal('cancelAnimationFrame', () => {});
  vi.stubGlobal(
    'ResizeObserver',
    class {
      constructor(private fn: () => void) {}
      observe() {
        sizeWatchers.push(this.fn);
      }
      disconnect() {
        sizeWatchers = sizeWatchers.filter((w) => w !== this.fn);
      }
    },
  );
  for (const key of ['clientWidth', 'clientHeight'] as const) {
    vi.spyOn(HTMLElement.prototype, key, 'get').mockImplementation(function (this: HTMLElement) {
      return this.classList.contains('terminal-body') && bodyShown ? 600 : 0;
    });
  }
  installBridge();
});
afterEach(() => {
  removeFakeBridge();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  vi.useRealTimers();
  document.documentElement.removeAttribute('data-theme');
});

describe('start', () => {
  it('is made when first shown: output listened to, then started with its size and folder', async () => {
    const { rerender } = render(<Terminal visible={false} cwd="/p" />);
    await settle();
    expect(FakeXTerm.made).toHaveLength(0);
    expect(document.querySelector('.terminal-panel')).toHaveClass('hidden');

    rerender(<Terminal visible cwd="/p" />);
    await settle();
    expect(calls).toEqual([
      ['listen', 'terminal-output'],
      ['terminal_start', { rows: 24, cols: 80, cwd: '/p' }],
    ]);
    expect(last().options).toMatchObject({
      fontSize: 14,
      cursorStyle: 'bar',
      cursorBlink: true,
      allowProposedApi: true,
      theme: TERMINAL_THEMES.dark,
    });
    // showing the panel puts the keyboard in it, each time
    expect(last().focused).toBe(1);
    // hiding keeps it; a new folder waits for a restart
    rerender(<Terminal visible={false} cwd="/q" />);
    rerender(<Terminal visible cwd="/q" />);
    await settle();
    expect(FakeXTerm.made).toHaveLength(1);
    expect(last().focused).toBe(2);
    expect(names().filter((n) => n === 'terminal_start')).toHaveLength(1);
  });

  it('writes the output as it comes and the end as the closing line', async () => {
    render(<Terminal visible />);
    await settle();
    expect(calls[1]).toEqual(['terminal_start', { rows: 24, cols: 80, cwd: null }]);
    await output('$ ');
    await output('ls\r\n');
    await output('');
    expect(last().written).toEqual(['$ ', 'ls\r\n', '\r\n[终端已关闭]\r\n']);
  });

  it('shows a failed start in red', async () => {
    answers.terminal_start = async () => Promise.reject('创建 PTY 失败: out of ptys');
    render(<Terminal visible />);
    await settle();
    expect(last().written).toEqual(['\x1b[31m启动终端失败: 创建 PTY 失败: out of ptys\x1b[0m\r\n']);
  });

  it('outside the shell says so and sends nothing', async () => {
    removeFakeBridge();
    render(<Terminal visible />);
    await settle();
    last().onInput('x');
    expect(last().written).toHaveLength(1);
    expect(calls).toEqual([]);
  });
});

describe('input', () => {
  it('sends what the emulator produces and logs a failed write', async () => {
    render(<Terminal visible />);
    await settle();
    last().onInput('echo hi\r');
    answers.terminal_write = async () => Promise.reject('写入失败: broken pipe');
    last().onInput('x');
    await settle();
    expect(calls.filter(([c]) => c === 'terminal_write').map(([, a]) => a)).toEqual([
      { data: 'echo hi\r' },
      { data: 'x' },
    ]);
    expect(console.error).toHaveBeenCalledWith('[Terminal] write error:', '写入失败: broken pipe');
  });

  it('Ctrl+Shift+C copies and Ctrl+Shift+V pastes; Ctrl+C goes to the shell', async () => {
    const clipboard = { writeText: vi.fn(async () => {}), readText: vi.fn(async () => 'ls -l') };
    vi.stubGlobal('navigator', { ...navigator, clipboard });
    render(<Terminal visible />);
    await settle();
    const key = (code: string, shift: boolean, type = 'keydown') =>
      last().keys(new KeyboardEvent(type, { code, ctrlKey: true, shiftKey: shift }));
    last().selection = 'picked';
    expect(key('KeyC', true)).toBe(false);
    expect(key('KeyC', true, 'keypress')).toBe(false);
    expect(clipboard.writeText).toHaveBeenCalledWith('picked');
    expect(key('KeyV', true)).toBe(false);
    await settle();
    expect(last().pasted).toEqual(['ls -l']);
    expect(key('KeyC', false)).toBe(true);
  });
});

describe('size', () => {
  it('sends one size after the start and then at most one per frame, only when it changed', async () => {
    render(<Terminal visible />);
    await settle();
    await runFrames();
    const resizes = () => calls.filter(([c]) => c === 'terminal_resize').map(([, a]) => a);
    expect(resizes()).toEqual([]); // same size as the start

    body.cells = { rows: 30, cols: 100 };
    act(() => {
      sizeWatchers.forEach((w) => w());
      window.dispatchEvent(new Event('resize'));
      sizeWatchers.forEach((w) => w());
    });
    await runFrames();
    expect(resizes()).toEqual([{ rows: 30, cols: 100 }]);
    act(() => window.dispatchEvent(new Event('resize')));
    await runFrames();
    expect(resizes()).toHaveLength(1);

    // hidden, the body has no size: the shell keeps its size
    bodyShown = false;
    body.cells = { rows: 1, cols: 2 };
    act(() => window.dispatchEvent(new Event('resize')));
    await runFrames();
    expect(resizes()).toHaveLength(1);
  });

  it('a size change while the shell starts is sent once the start has resolved', async () => {
    let started!: () => void;
    answers.terminal_start = () => new Promise((done) => (started = () => done(null)));
    render(<Terminal visible />);
    await settle();
    body.cells = { rows: 40, cols: 120 };
    act(() => window.dispatchEvent(new Event('resize')));
    await runFrames();
    expect(names()).not.toContain('terminal_resize');
    await act(async () => started());
    await runFrames();
    expect(calls.filter(([c]) => c === 'terminal_resize')).toEqual([
      ['terminal_resize', { rows: 40, cols: 120 }],
    ]);
  });
});

describe('restart, clear, theme and removal', () => {
  it('restart ends the old listener and terminal, then starts fresh; old output goes nowhere', async () => {
    render(<Terminal visible cwd="/p" />);
    await settle();
    const first = last();
    calls = [];
    await act(async () => screen.getByTitle('重启终端').click());
    await settle();
    expect(names()).toEqual(['terminal_kill', 'listen', 'terminal_start']);
    expect(first.disposed).toBe(true);
    expect(listeners.size).toBe(1);
    await output('fresh');
    expect(last()).not.toBe(first);
    expect(last().written).toEqual(['fresh']);
    expect(first.written).toEqual([]);
  });

  it('clear empties the screen; a theme switch recolours at once', async () => {
    render(<Terminal visible />);
    await settle();
    await act(async () => screen.getByTitle('清除').click());
    expect(last().cleared).toBe(true);
    await act(async () => document.documentElement.setAttribute('data-theme', 'light'));
    expect(last().options.theme).toEqual(TERMINAL_THEMES.light);
  });

  it('removal stops the output and kills the terminal', async () => {
    const { unmount } = render(<Terminal visible />);
    await settle();
    unmount();
    await settle();
    expect(names()).toContain('terminal_kill');
    expect(listeners.size).toBe(0);
    expect(last().disposed).toBe(true);
  });

  it('a removal before the listener is in place leaves none behind', async () => {
    const { unmount } = render(<Terminal visible />);
    unmount();
    await settle();
    expect(listeners.size).toBe(0);
    expect(names()).not.toContain('terminal_start');
  });
});
