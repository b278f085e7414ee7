import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Terminal as XTerm } from '@xterm/xterm';
import {
  CLOSED_MARKER,
  PENDING_HIGH,
  PENDING_LOW,
  FRAME_MS,
  PIECE,
  SLICE_MAX_MS,
  SLICE_MIN_MS,
  outputWriter,
} from './terminalOutput';

// An emulator that parses only when told to, taking `cost` ms of the clock per character, and
// that refuses the writes listed in `refuse`.
function fakeTerm(clock: { now: number }, cost = 0) {
  const queued: { chunk: string; done?: () => void }[] = [];
  const written: string[] = [];
  const refuse = new Set<string>();
  const term = {
    write(chunk: string, done?: () => void) {
      if (refuse.has(chunk)) throw new Error('write data discarded');
      queued.push({ chunk, done });
    },
    writeln(text: string) {
      written.push(text + '\r\n');
    },
  };
  // Parses what is queued, including what the callbacks queue, until nothing is left.
  const parseAll = () => {
    for (let next = queued.shift(); next; next = queued.shift()) {
      clock.now += next.chunk.length * cost;
      written.push(next.chunk);
      next.done?.();
    }
  };
  return { term: term as unknown as XTerm, written, refuse, parseAll };
}

// Frames on demand: `later` keeps what waits for the next one.
function frames() {
  let waiting: (() => void)[] = [];
  const later = (fn: () => void) => {
    waiting.push(fn);
    return () => (waiting = waiting.filter((f) => f !== fn));
  };
  const next = () => {
    const due = waiting;
    waiting = [];
    due.forEach((f) => f());
    return due.length;
  };
  return { later, next, waiting: () => waiting.length };
}

describe('outputWriter', () => {
  const clock = { now: 0 };
  beforeEach(() => {
    clock.now = 1000;
    vi.spyOn(performance, 'now').mockImplementation(() => clock.now);
  });
  afterEach(() => vi.restoreAllMocks());

  // A microsecond a character: a piece takes 4 ms, the longest slice 40 000 characters.
  const COST = 0.001;
  // What the emulator parses per frame, when drawing a frame takes `drawMs`.
  const floodPerFrame = (drawMs: number) => {
    const { term, written, parseAll } = fakeTerm(clock, COST);
    const f = frames();
    const out = outputWriter(term, () => {}, f.later);
    const flood = Array.from({ length: 300 }, (_, i) => `行 ${i}\r\n`)
      .join('')
      .repeat(200);
    out.write(flood);
    out.write('end');
    const perFrame: number[] = [];
    do {
      const before = written.length;
      parseAll();
      perFrame.push(written.slice(before).join('').length);
      clock.now += drawMs;
    } while (f.next() > 0);
    expect(written.join('')).toBe(flood + 'end');
    expect(Math.max(...written.map((w) => w.length))).toBeLessThanOrEqual(PIECE);
    expect(out.pending()).toBe(0);
    return perFrame.slice(8); // once the slice has settled
  };

  it('gives a flood to the emulator in short pieces, a slice of each frame at a time, whole and in order', () => {
    // Never more than one piece past the slice.
    const quick = floodPerFrame(10);
    expect(Math.max(...quick)).toBeLessThanOrEqual(SLICE_MAX_MS / COST + PIECE);
    expect(Math.min(...quick.slice(0, -1))).toBeGreaterThanOrEqual(SLICE_MAX_MS / COST);
    // Frames that take long to draw leave short slices.
    const slow = floodPerFrame(FRAME_MS - SLICE_MIN_MS);
    expect(Math.max(...slow)).toBeLessThanOrEqual((SLICE_MIN_MS + 1) / COST + PIECE);
  });

  it('writes what comes to an idle emulator at once, and the end after everything before it', () => {
    const { term, written, parseAll } = fakeTerm(clock);
    const f = frames();
    const out = outputWriter(term, () => {}, f.later);
    out.write('$ ');
    parseAll();
    expect(written).toEqual(['$ ']);
    clock.now += 500;
    out.write('ls\r\n');
    out.write('');
    parseAll();
    expect(written).toEqual(['$ ', 'ls\r\n', CLOSED_MARKER + '\r\n']);
    expect(f.waiting()).toBe(0);
  });

  it('never cuts a character of two halves', () => {
    const { term, written, parseAll } = fakeTerm(clock);
    const out = outputWriter(term, () => {}, frames().later);
    const text = 'x'.repeat(PIECE - 1) + '😀'.repeat(PIECE);
    out.write(text);
    parseAll();
    expect(written.join('')).toBe(text);
    for (const piece of written)
      expect(piece.charCodeAt(piece.length - 1) >> 10).not.toBe(0xd800 >> 10);
  });

  it('holds the shell once past the high mark and lets go once under the low mark', () => {
    const { term, parseAll } = fakeTerm(clock, 0.01);
    const f = frames();
    const holds: boolean[] = [];
    const out = outputWriter(term, (h) => holds.push(h), f.later);
    const piece = 'x'.repeat(PENDING_HIGH / 4);
    for (let i = 0; i < 5; i++) out.write(piece);
    expect(holds).toEqual([true]); // once, not per write
    while (out.pending() >= PENDING_LOW) {
      parseAll();
      f.next();
    }
    expect(holds).toEqual([true, false]);
    parseAll();
    expect(holds).toEqual([true, false]);
  });

  it('lets a fast emulator have more output ahead before it holds the shell', () => {
    // 5000 characters a millisecond: a slice parses 300 000.
    const { term, parseAll } = fakeTerm(clock, 0.0002);
    const f = frames();
    const holds: boolean[] = [];
    const out = outputWriter(term, (h) => holds.push(h), f.later);
    for (let frame = 0; frame < 20; frame++) {
      out.write('x'.repeat(320_000));
      parseAll();
      clock.now += 10;
      f.next();
    }
    // Held at first, while nothing tells how fast it goes, then never again.
    expect(holds).toEqual([true, false]);
    expect(out.pending()).toBeGreaterThan(PENDING_HIGH);
  });

  it('a refused piece neither stops the output behind it nor keeps the hold', () => {
    const { term, written, refuse, parseAll } = fakeTerm(clock);
    const holds: boolean[] = [];
    const out = outputWriter(term, (h) => holds.push(h), frames().later);
    const big = 'y'.repeat(PIECE * (PENDING_HIGH / PIECE + 1));
    refuse.add('y'.repeat(PIECE));
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    out.write(big);
    out.write('after');
    parseAll();
    expect(written.join('')).toBe('after');
    expect(logged).toHaveBeenCalled();
    expect(out.pending()).toBe(0);
    expect(holds).toEqual([true, false]);
  });

  it('stop drops what waits, lets the shell go on and writes nothing more', () => {
    const { term, written, parseAll } = fakeTerm(clock, 0.01);
    const f = frames();
    const holds: boolean[] = [];
    const out = outputWriter(term, (h) => holds.push(h), f.later);
    out.write('z'.repeat(PENDING_HIGH + 1));
    parseAll();
    const shown = written.join('').length;
    out.stop();
    out.write('late');
    parseAll();
    f.next();
    parseAll();
    expect(written.join('').length).toBe(shown);
    expect(holds).toEqual([true, false]);
    expect(f.waiting()).toBe(0);
  });
});
