export { Terminal } from './Terminal';
export type { TerminalProps } from './Terminal';
export { TERMINAL_THEMES } from './terminalThemes';
