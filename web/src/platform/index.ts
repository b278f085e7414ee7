export * from './bridge';
export * as dialog from './dialog';
export * as opener from './opener';
export * as path from './path';
export * as app from './app';
export { appWindow, getCurrentWindow } from './window';
export type { ResizeDirection } from './window';
