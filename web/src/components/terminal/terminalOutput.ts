import type { Terminal as XTerm } from '@xterm/xterm';

export const CLOSED_MARKER = '\r\n[终端已关闭]';
// Output received but not yet parsed by the emulator. Above the high mark the shell stops
// handing over events (its queue then stops the reader, and the program in the terminal
// waits); below half of it it goes on. The mark is about PENDING_MS of what the emulator gets
// through (parsing and drawing), within the bounds below: a Ctrl+C in a flood is drawn only
// after all of it, and a mark much lower than that leaves a fast emulator waiting for more.
export const PENDING_MS = 150;
export const PENDING_HIGH = 256 * 1024;
export const PENDING_LOW = PENDING_HIGH / 2;
export const PENDING_MAX = 2 * 1024 * 1024;
// The emulator parses each piece it is given in one go, and how fast it goes varies tenfold
// with what else the machine and the page do. So output goes in short pieces, each timed
// against a slice of the frame, never past it by more than one piece: a flood then never keeps
// the page from drawing and from reading keys. The slice is what the frame leaves once drawn:
// rows of scattered scripts (random bytes) take far longer to draw than rows of ASCII.
export const FRAME_MS = 85;
export const SLICE_MIN_MS = 8;
export const SLICE_MAX_MS = 60;
export const PIECE = 4096;
// A page that draws no frames (a hidden window) still moves on, only slowly.
const NO_FRAME_MS = 200;

export interface EventHold {
  (hold: boolean): void;
}

// Runs `fn` once the next frame has been drawn (or after NO_FRAME_MS when no frame comes), so
// that the time `fn` takes is its own and not the drawing's; returns a cancel.
export function afterNextFrame(fn: () => void): () => void {
  let done = false;
  let soon: ReturnType<typeof setTimeout> | undefined;
  const once = () => {
    if (done) return;
    done = true;
    cancelAnimationFrame(frame);
    clearTimeout(timer);
    fn();
  };
  // A task queued from a frame's callback runs after that frame is drawn.
  const frame = requestAnimationFrame(() => (soon = setTimeout(once, 0)));
  const timer = setTimeout(once, NO_FRAME_MS);
  return () => {
    done = true;
    cancelAnimationFrame(frame);
    clearTimeout(timer);
    clearTimeout(soon);
  };
}

// Writes each chunk of "terminal-output" in arrival order; the empty chunk is the end. What
// arrives while the emulator is busy waits here and goes on in pieces, a slice of them per frame.
export function outputWriter(term: XTerm, hold: EventHold, later = afterNextFrame) {
  const chunks: string[] = [];
  let offset = 0; // into chunks[0]
  let pending = 0;
  let holding = false;
  let writing = false;
  let stopped = false;
  let cancel: (() => void) | null = null;
  let sliceStart = -Infinity;
  let slice = SLICE_MAX_MS;
  let waitFrom = 0; // when the last slice ended and the frame began to be drawn
  let high = PENDING_HIGH;
  let cycleStart = 0;
  let parsed = 0; // since cycleStart

  const release = () => {
    if (!holding) return;
    holding = false;
    hold(false);
  };
  // The next piece: at most `size` characters of the first chunk, never half a surrogate pair.
  const take = (size: number) => {
    const chunk = chunks[0];
    let end = Math.min(chunk.length, offset + size);
    const last = chunk.charCodeAt(end - 1);
    if (end < chunk.length && last >= 0xd800 && last <= 0xdbff) end++;
    const piece = offset === 0 && end === chunk.length ? chunk : chunk.slice(offset, end);
    offset = end;
    if (offset === chunk.length) {
      chunks.shift();
      offset = 0;
    }
    return piece;
  };
  const done = (size: number) => {
    if (stopped) return;
    pending -= size;
    parsed += size;
    if (pending < high / 2) release();
  };
  const feed = () => {
    if (stopped) return;
    const spent = performance.now() - sliceStart;
    if (chunks.length === 0) {
      writing = false;
      return;
    }
    if (spent >= slice) {
      waitFrom = performance.now();
      cancel = later(turn);
      return;
    }
    writing = true;
    if (chunks[0] === '') {
      chunks.shift();
      term.writeln(CLOSED_MARKER);
      return feed();
    }
    const piece = take(PIECE);
    try {
      term.write(piece, () => {
        done(piece.length);
        feed();
      });
    } catch (error) {
      // A refused piece is lost; the output behind it goes on.
      console.error('[Terminal] output error:', error);
      done(piece.length);
      feed();
    }
  };
  const turn = () => {
    cancel = null;
    sliceStart = performance.now();
    // Only a frame that was busy to the end of its slice tells how fast the emulator goes.
    if (waitFrom) {
      const left = FRAME_MS - (sliceStart - waitFrom);
      slice = (slice + Math.min(SLICE_MAX_MS, Math.max(SLICE_MIN_MS, left))) / 2;
      const rate = parsed / (sliceStart - cycleStart);
      high = (high + Math.min(PENDING_MAX, Math.max(PENDING_HIGH, rate * PENDING_MS))) / 2;
      waitFrom = 0;
    }
    cycleStart = sliceStart;
    parsed = 0;
    feed();
  };

  const write = (chunk: string) => {
    if (stopped) return;
    chunks.push(chunk);
    pending += chunk.length;
    if (!holding && pending > high) {
      holding = true;
      hold(true);
    }
    if (writing || cancel) return;
    // Output that comes within a slice's time belongs to that slice.
    if (performance.now() - sliceStart < slice) feed();
    else turn();
  };
  // Drops what waits and lets the shell go on.
  const stop = () => {
    stopped = true;
    cancel?.();
    cancel = null;
    chunks.length = 0;
    pending = 0;
    release();
  };
  return { write, stop, pending: () => pending };
}
