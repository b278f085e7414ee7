import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';

// Every file row of the git panel has this height (`.git-file-item` in theme.css): a list of
// thousands of changed files renders only the rows in view.
export const GIT_ROW_HEIGHT = 24;
// Rows rendered beyond each edge of the view, so that a scroll shows no gap before the
// next frame.
const OVERSCAN = 20;
// Rows shown before anything is measured (or where nothing can be, as in a hidden panel).
const UNMEASURED = 60;

export interface RowRange {
  first: number;
  last: number; // one past the last row rendered
}

// The rows of a list of `count` rows (inside `rows`) that lie in the view of the scrolling
// `root`, and a few more around them.
export function visibleRows(root: DOMRect, rows: DOMRect, count: number): RowRange {
  if (root.height <= 0) return { first: 0, last: Math.min(count, UNMEASURED) };
  const from = root.top - rows.top;
  const to = root.bottom - rows.top;
  const first = Math.min(count, Math.max(0, Math.floor(from / GIT_ROW_HEIGHT) - OVERSCAN));
  const last = Math.min(count, Math.max(first, Math.ceil(to / GIT_ROW_HEIGHT) + OVERSCAN));
  return { first, last };
}

// Follows the scroll and size of `root` and where `rows` sits in it (groups above may have
// grown or shrunk with the last render). Without a `root` every row is rendered.
export function useVisibleRows(
  root: RefObject<HTMLElement> | undefined,
  rows: RefObject<HTMLElement>,
  count: number,
): RowRange {
  const [range, setRange] = useState<RowRange>({ first: 0, last: Math.min(count, UNMEASURED) });

  const measure = useRef(() => {});
  measure.current = () => {
    const rootEl = root?.current;
    const rowsEl = rows.current;
    if (!rootEl || !rowsEl) return;
    const next = visibleRows(rootEl.getBoundingClientRect(), rowsEl.getBoundingClientRect(), count);
    setRange((was) => (was.first === next.first && was.last === next.last ? was : next));
  };

  useLayoutEffect(() => measure.current());

  useEffect(() => {
    const rootEl = root?.current;
    if (!rootEl) return;
    const update = () => measure.current();
    rootEl.addEventListener('scroll', update, { passive: true });
    const resized = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(update);
    resized?.observe(rootEl);
    return () => {
      rootEl.removeEventListener('scroll', update);
      resized?.disconnect();
    };
  }, [root]);

  if (!root) return { first: 0, last: count };
  const last = Math.min(range.last, count);
  return { first: Math.min(range.first, last), last };
}
