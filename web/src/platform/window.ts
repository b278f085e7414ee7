import { invoke, listen, type UnlistenFn } from './bridge';

export type ResizeDirection =
  'North' | 'South' | 'West' | 'East' | 'NorthWest' | 'NorthEast' | 'SouthWest' | 'SouthEast';

const op = <T = void>(name: string, args: Record<string, unknown> = {}) =>
  invoke<T>(`plugin:window|${name}`, { label: 'main', ...args });

// The one window's controls; the page draws its own title bar and edges.
export const appWindow = {
  startDragging: () => op('start_dragging'),
  startResizeDragging: (direction: ResizeDirection) =>
    op('start_resize_dragging', { value: direction }),
  minimize: () => op('minimize'),
  maximize: () => op('maximize'),
  unmaximize: () => op('unmaximize'),
  toggleMaximize: () => op('toggle_maximize'),
  // A close request: the shell asks the page first (onCloseRequested).
  close: () => op('close'),
  // Closes without asking, once the page has settled what the user had not saved.
  destroy: () => op('destroy'),
  isMaximized: () => op<boolean>('is_maximized'),
  isMinimized: () => op<boolean>('is_minimized'),
  isFocused: () => op<boolean>('is_focused'),
  title: () => op<string>('title'),
  innerSize: () => op<{ width: number; height: number }>('inner_size'),
  scaleFactor: () => op<number>('scale_factor'),
};

// Every close request of the window (its ✕, the window manager, a signal) comes here first;
// the handler is called at once, and the page then closes the window with destroy() or keeps it
// open. Without a handler the window closes.
export const CLOSE_REQUESTED_EVENT = 'window-close-requested';
export function onCloseRequested(handler: () => void): Promise<UnlistenFn> {
  return listen(CLOSE_REQUESTED_EVENT, () => handler());
}

export function getCurrentWindow() {
  return appWindow;
}
