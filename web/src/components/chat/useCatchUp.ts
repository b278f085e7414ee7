import { useEffect, useRef, useState } from 'react';
import { flushSync } from 'react-dom';

// Time an animation frame may spend drawing, counted from the frame's start. The page's own
// layout and painting take some 25 ms after it.
const FRAME_BUDGET_MS = 48;
// The layout and painting after a frame grow with what it drew: a frame of many quick pieces
// (short paragraphs) paid for them after its script.
const FRAME_PIECES = 40;
// Text a frame may add: the page lays it out after the frame's script, which plain text costs
// little of.
const FRAME_CHARS = 16_000;

interface Piece {
  text: string;
}

// What the first drawing of finished texts may hold, shared by every text drawn in the same task:
// a conversation opened from the store draws all its messages at once, and the rest of them is
// drawn in the frames after.
const FIRST_DRAW_CHARS = 24_000;
let firstDrawLeft = FIRST_DRAW_CHARS;
let refilling = false;
function firstDrawCount(pieces: readonly Piece[]): number {
  if (!refilling) {
    refilling = true;
    void Promise.resolve().then(() => {
      firstDrawLeft = FIRST_DRAW_CHARS;
      refilling = false;
    });
  }
  let count = 0;
  while (count < pieces.length && pieces[count].text.length <= firstDrawLeft) {
    firstDrawLeft -= pieces[count].text.length;
    count += 1;
  }
  // the texts after this one wait for their frames too, so they show in order
  if (count < pieces.length) firstDrawLeft = 0;
  return count;
}

// What drawing one piece took lately, shared by every text (same page, same engine): the next
// piece is drawn only when it would still end within the frame. A single slow piece (a pause
// of the collector) counts as half a frame at most, so the frames after it still draw.
let pieceMs = 2;
function notePiece(ms: number) {
  pieceMs = pieceMs * 0.8 + Math.min(ms, FRAME_BUDGET_MS / 2) * 0.2;
}

// How many of `pieces` to draw. When the text is finished, as many as the first drawing may hold
// (as a rule all of them: it draws at once). Pieces added later, or all of them for a text still
// growing, are drawn in animation frames, one after another until the frame's time is spent, the
// rest in the frames after: a long answer arriving at once never holds the page for longer than
// a frame.
export function useCatchUp(pieces: readonly Piece[], growing = false): number {
  const [shown, setShown] = useState(() => (growing ? 0 : firstDrawCount(pieces)));
  const given = useRef(pieces);
  given.current = pieces;
  const drawn = useRef(shown);
  drawn.current = shown;
  const total = useRef(pieces.length);
  total.current = pieces.length;
  const frame = useRef<number | null>(null);
  const drawing = useRef(false);
  const alive = useRef(true);

  useEffect(() => {
    if (drawing.current || frame.current !== null || shown >= pieces.length) return;
    const draw = (frameStart?: number) => {
      frame.current = null;
      let now = performance.now();
      // What this frame's other callbacks drew (the live message) counts against its time.
      const end =
        (typeof frameStart === 'number' && frameStart <= now ? frameStart : now) + FRAME_BUDGET_MS;
      const first = drawn.current;
      let chars = 0;
      drawing.current = true;
      try {
        do {
          chars += given.current[drawn.current]?.text.length ?? 0;
          // drawn in this frame, not whenever a scheduled render gets its turn
          flushSync(() => setShown(drawn.current + 1));
          const after = performance.now();
          notePiece(after - now);
          now = after;
        } while (
          alive.current &&
          drawn.current < total.current &&
          drawn.current - first < FRAME_PIECES &&
          chars + (given.current[drawn.current]?.text.length ?? 0) <= FRAME_CHARS &&
          now + pieceMs <= end
        );
      } finally {
        drawing.current = false;
      }
      if (alive.current && drawn.current < total.current)
        frame.current = requestAnimationFrame(draw);
    };
    frame.current = requestAnimationFrame(draw);
  }, [shown, pieces.length]);

  useEffect(
    () => () => {
      alive.current = false;
      if (frame.current !== null) cancelAnimationFrame(frame.current);
    },
    [],
  );
  return Math.min(shown, pieces.length);
}
