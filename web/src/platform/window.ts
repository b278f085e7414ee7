import { invoke } from './bridge';

export type ResizeDirection =
  | 'North'
  | 'South'
  | 'West'
  | 'East'
  | 'NorthWest'
  | 'NorthEast'
  | 'SouthWest'
  | 'SouthEast';

const op = <T = void>(name: string, args: Record<string, unknown> = {}) =>
  invoke<T>(`plugin:window|${name}`, { label: 'main', ...args });

// The one window's controls; the page draws its own title bar and edges.
export const appWindow = {
  startDragging: () => op('start_dragging'),
  startResizeDragging: (direction: ResizeDirection) => op('start_resize_dragging', { value: direction }),
  minimize: () => op('minimize'),
  maximize: () => op('maximize'),
  unmaximize: () => op('unmaximize'),
  toggleMaximize: () => op('toggle_maximize'),
  close: () => op('close'),
  isMaximized: () => op<boolean>('is_maximized'),
  isMinimized: () => op<boolean>('is_minimized'),
  isFocused: () => op<boolean>('is_focused'),
  title: () => op<string>('title'),
  innerSize: () => op<{ width: number; height: number }>('inner_size'),
  scaleFactor: () => op<number>('scale_factor'),
};

export function getCurrentWindow() {
  return appWindow;
}
