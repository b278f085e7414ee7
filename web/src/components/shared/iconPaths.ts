// Outline drawings in a 24 × 24 box, one path each (sub-paths joined with "M").
const PAGE = 'M14 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V8zM14 2v6h6';
const FOLDER = 'M22 19a2 2 0 0 1-2 2H4a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h5l2 3h9a2 2 0 0 1 2 2z';
const FOLDER_PLUS = `${FOLDER}M12 10v6M9 13h6`;
const BUBBLE = 'M21 15a2 2 0 0 1-2 2H7l-4 4V5a2 2 0 0 1 2-2h14a2 2 0 0 1 2 2z';
const PLUS = 'M12 5v14M5 12h14';
const MINUS = 'M5 12h14';
const DOT = 'M12 8a4 4 0 1 0 0 8a4 4 0 1 0 0-8';
const SQUARE = 'M5 3h14a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z';
const RING = 'M12 2a10 10 0 1 0 0 20a10 10 0 1 0 0-20';

export const ICON_PATHS = {
  file: PAGE,
  'file-ts': `${PAGE}M8 13h4M10 13v5M14 18h2a1 1 0 0 0 0-2.5h-1a1 1 0 0 1 0-2.5h2`,
  'file-js': `${PAGE}M10 13v4a1 1 0 0 1-2 0M14 18h2a1 1 0 0 0 0-2.5h-1a1 1 0 0 1 0-2.5h2`,
  'file-json': `${PAGE}M10 12a1 1 0 0 0-1 1v1.5l-1 .5 1 .5V17a1 1 0 0 0 1 1M14 12a1 1 0 0 1 1 1v1.5l1 .5-1 .5V17a1 1 0 0 1-1 1`,
  'file-css': `${PAGE}M10.5 12l-1 6M14.5 12l-1 6M8.5 14h7M8 16.5h7`,
  'file-html': `${PAGE}M10 13l-2 2 2 2M14 13l2 2-2 2`,
  'file-md': `${PAGE}M8 18v-5l2 2.5 2-2.5v5M15 13v5M13.5 16.5 15 18l1.5-1.5`,
  'file-java': `${PAGE}M8 13h7v2a3 3 0 0 1-3 3h-1a3 3 0 0 1-3-3zM15 14h1a1 1 0 0 1 0 2h-1`,
  'file-rs': `${PAGE}M12 13a2.5 2.5 0 1 0 0 5a2.5 2.5 0 1 0 0-5M12 11.5v1M12 18v1M8.5 15.5h1M14.5 15.5h1`,
  'file-py': `${PAGE}M9 18v-5h2a1.5 1.5 0 0 1 0 3H9M14 13l1.5 2.5L17 13M15.5 15.5V18`,
  'file-img': `${PAGE}M8 18l3-3 2 2 1-1 2 2M10 12.5a.5.5 0 1 0 0 1a.5.5 0 1 0 0-1`,
  'file-lock': `${PAGE}M9 15h6v4H9zM10 15v-1.5a2 2 0 0 1 4 0V15`,
  'file-yml': `${PAGE}M8 12h3M10 15h5M10 18h3`,
  folder: FOLDER,
  'folder-open': 'M5 19h14l3-8H8zM5 19a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h4l2 3h7a2 2 0 0 1 2 2v3',
  'folder-root': FOLDER_PLUS,
  'folder-add': FOLDER_PLUS,
  explorer:
    'M15 2H9a2 2 0 0 0-2 2v12a2 2 0 0 0 2 2h9a2 2 0 0 0 2-2V7zM15 2v5h5M4 7v13a2 2 0 0 0 2 2h10',
  search: 'M11 4a7 7 0 1 0 0 14a7 7 0 1 0 0-14M21 21l-5-5',
  git: 'M6 3v12M18 3a3 3 0 1 0 0 6a3 3 0 1 0 0-6M6 15a3 3 0 1 0 0 6a3 3 0 1 0 0-6M18 9a9 9 0 0 1-9 9',
  extensions: 'M3 3h7v7H3zM14 3h7v7h-7zM14 14h7v7h-7zM3 14h7v7H3z',
  skills: 'M13 2 3 14h9l-1 8 10-12h-9z',
  agents:
    'M9 3a4 4 0 1 0 0 8a4 4 0 1 0 0-8M2 21v-2a4 4 0 0 1 4-4h6a4 4 0 0 1 4 4v2M16 3.1a4 4 0 0 1 0 7.8M22 21v-2a4 4 0 0 0-3-3.9',
  sessions: BUBBLE,
  settings:
    'M12 9a3 3 0 1 0 0 6a3 3 0 1 0 0-6M12 2v3M12 19v3M4.9 4.9 7 7M17 17l2.1 2.1M2 12h3M19 12h3M4.9 19.1 7 17M17 7l2.1-2.1',
  chat: BUBBLE,
  terminal: 'M4 17l6-6-6-6M12 19h8',
  code: 'M16 18l6-6-6-6M8 6l-6 6 6 6',
  add: PLUS,
  remove: MINUS,
  edit: 'M17 3a2.8 2.8 0 1 1 4 4L7.5 20.5 2 22l1.5-5.5z',
  delete:
    'M3 6h18M8 6V4a2 2 0 0 1 2-2h4a2 2 0 0 1 2 2v2M19 6l-1 14a2 2 0 0 1-2 2H8a2 2 0 0 1-2-2L5 6M10 11v6M14 11v6',
  refresh: 'M23 4v6h-6M1 20v-6h6M3.5 9a9 9 0 0 1 14.9-3.4L23 10M1 14l4.6 4.4A9 9 0 0 0 20.5 15',
  save: 'M19 21H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h11l5 5v11a2 2 0 0 1-2 2zM17 21v-8H7v8M7 3v5h8',
  push: 'M12 20V8M6 14l6-6 6 6M5 4h14',
  pull: 'M12 4v12M6 10l6 6 6-6M5 20h14',
  commit: 'M12 8a4 4 0 1 0 0 8a4 4 0 1 0 0-8M2 12h6M16 12h6',
  stage: PLUS,
  unstage: MINUS,
  close: 'M18 6 6 18M6 6l12 12',
  collapse: 'M4 14h6v6M20 10h-6V4M14 10l7-7M3 21l7-7',
  expand: 'M15 3h6v6M9 21H3v-6M21 3l-7 7M3 21l7-7',
  swap: 'M16 3l4 4-4 4M20 7H4M8 21l-4-4 4-4M4 17h16',
  copy: 'M11 9h9a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2h-9a2 2 0 0 1-2-2v-9a2 2 0 0 1 2-2zM5 15H4a2 2 0 0 1-2-2V4a2 2 0 0 1 2-2h9a2 2 0 0 1 2 2v1',
  check: 'M20 6 9 17l-5-5',
  mic: 'M12 2a3 3 0 0 0-3 3v7a3 3 0 0 0 6 0V5a3 3 0 0 0-3-3zM19 10v2a7 7 0 0 1-14 0v-2M12 19v3M8 22h8',
  send: 'M22 2 11 13M22 2l-7 20-4-9-9-4z',
  attach:
    'M21.4 11.1l-9.2 9.2a6 6 0 0 1-8.5-8.5l9.2-9.2a4 4 0 0 1 5.7 5.7l-9.2 9.2a2 2 0 0 1-2.8-2.8l8.5-8.5',
  theme: 'M21 12.8A9 9 0 1 1 11.2 3a7 7 0 0 0 9.8 9.8z',
  user: 'M20 21v-2a4 4 0 0 0-4-4H8a4 4 0 0 0-4 4v2M12 3a4 4 0 1 0 0 8a4 4 0 1 0 0-8',
  assistant:
    'M12 3l1.9 5.1L19 10l-5.1 1.9L12 17l-1.9-5.1L5 10l5.1-1.9zM19 16l.8 2.2L22 19l-2.2.8L19 22l-.8-2.2L16 19l2.2-.8z',
  bot: 'M5 9h14a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-8a2 2 0 0 1 2-2zM12 5v4M12 3a1 1 0 1 0 0 2a1 1 0 1 0 0-2M9 14v2M15 14v2',
  modified: DOT,
  added: `${SQUARE}M12 8v8M8 12h8`,
  deleted: `${SQUARE}M8 12h8`,
  untracked: DOT,
  warning:
    'M10.3 3.9 1.8 18a2 2 0 0 0 1.7 3h17a2 2 0 0 0 1.7-3L13.7 3.9a2 2 0 0 0-3.4 0zM12 9v4M12 17h.01',
  error: `${RING}M15 9l-6 6M9 9l6 6`,
  success: `${RING}M8 12l3 3 5-6`,
  loading: 'M21 12a9 9 0 1 1-6.2-8.6',
  'chevron-right': 'M9 18l6-6-6-6',
  'chevron-down': 'M6 9l6 6 6-6',
  'chevron-up': 'M18 15l-6-6-6 6',
  more: 'M5 12h.01M12 12h.01M19 12h.01',
  menu: 'M3 6h18M3 12h18M3 18h18',
} as const satisfies Record<string, string>;

export type IconName = keyof typeof ICON_PATHS;

export function isIconName(name: string): name is IconName {
  return Object.hasOwn(ICON_PATHS, name);
}
