import type { MouseEvent as ReactMouseEvent } from 'react';
import { appWindow, type ResizeDirection } from '../../platform/window';

const NO_DRAG = 'button, a, input, select, textarea, [data-no-drag]';

let dragPending = false;

// A left press on the empty parts of the title bar or status bar moves the window.
export function startWindowDrag(event: ReactMouseEvent): void {
  if (event.button !== 0) return;
  const target = event.target as Element | null;
  if (target?.closest?.(NO_DRAG)) return;
  if (dragPending) return;
  // keeps the press from selecting text while the window moves
  event.preventDefault();
  dragPending = true;
  appWindow
    .startDragging()
    .catch(() => undefined)
    .finally(() => {
      dragPending = false;
    });
}

export function startWindowResize(direction: ResizeDirection, event: ReactMouseEvent): void {
  if (event.button !== 0) return;
  event.preventDefault();
  event.stopPropagation();
  appWindow.startResizeDragging(direction).catch(() => undefined);
}
