import { useCallback, useEffect, useRef, useState } from 'react';

export interface Feedback {
  type: 'success' | 'error';
  message: string;
}

export const FEEDBACK_MS = 3000;

// One feedback line at a time; a new one replaces the old and shows its own full 3 s.
export function useFeedback() {
  const [feedback, setFeedback] = useState<Feedback | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout>>();
  const show = useCallback((type: Feedback['type'], message: string) => {
    clearTimeout(timer.current);
    setFeedback({ type, message });
    timer.current = setTimeout(() => setFeedback(null), FEEDBACK_MS);
  }, []);
  useEffect(() => () => clearTimeout(timer.current), []);
  return { feedback, show };
}
