import type { Terminal as XTerm } from '@xterm/xterm';

export const CLOSED_MARKER = '\r\n[终端已关闭]';
// Output the emulator has been given but not yet drawn. Above the high mark the shell stops
// handing over events (its queue then stops the reader, and the program in the terminal
// waits); below the low mark it goes on.
// The marks stay small: a Ctrl+C in a flood is drawn only after all of it.
export const PENDING_HIGH = 2 * 1024 * 1024;
export const PENDING_LOW = 1024 * 1024;

export interface EventHold {
  (hold: boolean): void;
}

// The shell's own event hold, when it has one.
export function shellEventHold(): EventHold {
  return (hold) => window.__WRENHAVEN_INTERNALS__?.holdEvents?.(hold);
}

// Writes each chunk of "terminal-output" in arrival order; the empty chunk is the end.
export function outputWriter(term: XTerm, hold: EventHold) {
  let pending = 0;
  let holding = false;
  const release = () => {
    if (!holding) return;
    holding = false;
    hold(false);
  };
  const write = (chunk: string) => {
    if (chunk === '') return term.writeln(CLOSED_MARKER);
    const size = chunk.length;
    pending += size;
    try {
      term.write(chunk, () => {
        pending -= size;
        if (pending < PENDING_LOW) release();
      });
    } catch (error) {
      // A refused write never calls back: without this the hold would never end.
      pending -= size;
      throw error;
    }
    if (!holding && pending > PENDING_HIGH) {
      holding = true;
      hold(true);
    }
  };
  return { write, release, pending: () => pending };
}
