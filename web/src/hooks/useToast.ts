import { useCallback, useEffect, useRef, useState } from 'react';
import type { ToastState } from '../types/toast';

export const TOAST_DURATION_MS = 5_000;

// One toast at a time: a new text replaces the shown one and its hide timer.
export function useToast() {
  const [toast, setToast] = useState<ToastState | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const counter = useRef(0);

  const showToast = useCallback((text: string) => {
    if (timer.current) clearTimeout(timer.current);
    counter.current += 1;
    setToast({ text, key: counter.current });
    timer.current = setTimeout(() => {
      timer.current = null;
      setToast(null);
    }, TOAST_DURATION_MS);
  }, []);

  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );

  return { toast, showToast };
}
