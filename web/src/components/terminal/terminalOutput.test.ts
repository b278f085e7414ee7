import { describe, expect, it } from 'vitest';
import type { Terminal as XTerm } from '@xterm/xterm';
import { CLOSED_MARKER, PENDING_HIGH, PENDING_LOW, outputWriter } from './terminalOutput';

// An emulator that parses only when told to, and refuses writes once `full` is set.
function fakeTerm() {
  const queued: { chunk: string; done?: () => void }[] = [];
  const lines: string[] = [];
  const term = {
    full: false,
    write(chunk: string, done?: () => void) {
      if (term.full) throw new Error('write data discarded');
      queued.push({ chunk, done });
    },
    writeln(text: string) {
      lines.push(text);
    },
  };
  const parse = () => queued.shift()?.done?.();
  return { term, queued, lines, parse };
}

describe('outputWriter', () => {
  it('holds the shell once past the high mark and lets go once under the low mark', () => {
    const { term, parse } = fakeTerm();
    const holds: boolean[] = [];
    const out = outputWriter(term as unknown as XTerm, (h) => holds.push(h));
    const piece = 'x'.repeat(PENDING_HIGH / 4);
    for (let i = 0; i < 4; i++) out.write(piece);
    expect(holds).toEqual([]);
    out.write(piece);
    out.write(piece);
    expect(holds).toEqual([true]); // once, not per write
    while (out.pending() >= PENDING_LOW) parse();
    expect(holds).toEqual([true, false]);
    parse();
    expect(holds).toEqual([true, false]);
  });

  it('a refused write is not counted, so a hold it started ends', () => {
    const { term, parse } = fakeTerm();
    const holds: boolean[] = [];
    const out = outputWriter(term as unknown as XTerm, (h) => holds.push(h));
    out.write('y'.repeat(PENDING_HIGH + 1));
    term.full = true;
    expect(() => out.write('z'.repeat(PENDING_HIGH))).toThrow('discarded');
    expect(out.pending()).toBe(PENDING_HIGH + 1);
    parse();
    expect(out.pending()).toBe(0);
    expect(holds).toEqual([true, false]);
  });

  it('the empty chunk is the closing marker', () => {
    const { term, lines, queued } = fakeTerm();
    outputWriter(term as unknown as XTerm, () => {}).write('');
    expect(lines).toEqual([CLOSED_MARKER]);
    expect(queued).toEqual([]);
  });
});
