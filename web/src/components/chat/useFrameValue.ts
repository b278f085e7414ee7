import { useEffect, useRef, useState } from 'react';
import { flushSync } from 'react-dom';

// Follows `value`, taking at most one new value per animation frame: the last one given. It is
// drawn within that frame: a scheduled render can wait for seconds behind a burst of socket
// messages, an animation frame does not.
export function useFrameValue<T>(value: T): T {
  const [shown, setShown] = useState(value);
  const latest = useRef(value);
  const pending = useRef<number | null>(null);
  latest.current = value;

  useEffect(() => {
    if (value === shown || pending.current !== null) return;
    pending.current = requestAnimationFrame(() => {
      pending.current = null;
      flushSync(() => setShown(latest.current));
    });
  }, [value, shown]);

  useEffect(
    () => () => {
      if (pending.current !== null) cancelAnimationFrame(pending.current);
    },
    [],
  );
  return shown;
}
