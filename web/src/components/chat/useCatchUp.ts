import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { flushSync } from 'react-dom';

// Time a frame may spend on new pieces, and the drawing speed assumed before one is measured.
const FRAME_BUDGET_MS = 24;
const FIRST_RATE_CHARS_PER_MS = 100;

// How many of `pieces` to draw. All of them at first (a finished text draws at once); when
// later ones are added, as many as fit in a frame's budget at the drawing speed measured so far
// (at least one), and the rest in the frames after.
export function useCatchUp(pieces: string[]): number {
  const [shown, setShown] = useState(pieces.length);
  const rate = useRef(FIRST_RATE_CHARS_PER_MS);
  const mounted = useRef(false);
  const measure = useRef({ started: 0, chars: 0 });
  const latest = useRef(pieces.length);
  const frame = useRef<number | null>(null);

  let count = pieces.length;
  if (count > shown) {
    let budget = rate.current * FRAME_BUDGET_MS;
    count = shown;
    do {
      budget -= pieces[count].length;
      count += 1;
    } while (count < pieces.length && budget >= pieces[count].length);
  }
  latest.current = count;
  // what this drawing costs: the new pieces and the last old one, which may have grown
  let chars = 0;
  for (let i = mounted.current ? Math.max(0, Math.min(shown, count) - 1) : 0; i < count; i++) {
    chars += pieces[i].length;
  }
  measure.current = { started: performance.now(), chars };

  useLayoutEffect(() => {
    mounted.current = true;
    const spent = performance.now() - measure.current.started;
    if (spent >= 2 && measure.current.chars > 0) {
      rate.current = Math.max(1, (rate.current + measure.current.chars / spent) / 2);
    }
  });

  useEffect(() => {
    if (count === shown || frame.current !== null) return;
    frame.current = requestAnimationFrame(() => {
      frame.current = null;
      // drawn in this frame, not whenever a scheduled render gets its turn
      flushSync(() => setShown(latest.current));
    });
  }, [count, shown]);
  useEffect(
    () => () => {
      if (frame.current !== null) cancelAnimationFrame(frame.current);
    },
    [],
  );
  return count;
}
