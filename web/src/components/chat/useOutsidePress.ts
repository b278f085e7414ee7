import { useEffect, type RefObject } from 'react';

// Calls `onPress` for a mouse press outside every given element, while `active`.
export function useOutsidePress(
  refs: RefObject<HTMLElement | null>[],
  onPress: () => void,
  active: boolean,
): void {
  useEffect(() => {
    if (!active) return;
    const listener = (event: MouseEvent) => {
      const target = event.target as Node | null;
      if (refs.some((ref) => ref.current && target && ref.current.contains(target))) return;
      onPress();
    };
    document.addEventListener('mousedown', listener);
    return () => document.removeEventListener('mousedown', listener);
    // the refs are stable objects: only the callback and the flag matter
  }, [active, onPress]);
}
