import type { CSSProperties } from 'react';

// A list fixed on the screen, left-aligned with its button, its bottom edge 4 px above it.
export function abovePosition(button: HTMLElement | null): CSSProperties {
  if (!button) return {};
  const rect = button.getBoundingClientRect();
  return { position: 'fixed', left: rect.left, bottom: window.innerHeight - rect.top + 4 };
}
