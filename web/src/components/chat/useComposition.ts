import { useMemo, useRef, type KeyboardEvent } from 'react';

// Tells keys that belong to an input-method composition (pinyin and the like). WebKit may
// deliver the committing Enter after compositionend, so the key right after it counts too.
export function useComposition() {
  const composing = useRef(false);
  const justEnded = useRef(false);
  return useMemo(
    () => ({
      handlers: {
        onCompositionStart: () => {
          composing.current = true;
        },
        onCompositionEnd: () => {
          composing.current = false;
          justEnded.current = true;
          setTimeout(() => {
            justEnded.current = false;
          }, 0);
        },
      },
      isComposing: (event: KeyboardEvent) =>
        composing.current ||
        justEnded.current ||
        event.nativeEvent.isComposing ||
        event.keyCode === 229,
    }),
    [],
  );
}
