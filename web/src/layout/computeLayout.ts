// Widths of the frame's columns for a window of a given inner width. Every column keeps its own
// minimum where the window allows it, and nothing is ever pushed past the window's right edge:
// the sidebar keeps 200 px, the git panel's width comes off before the editor's share, and the
// chat keeps its minimum beside the editor.

export const ACTIVITY_BAR_WIDTH = 48;
export const SIDEBAR_MIN_WIDTH = 200;
export const SIDEBAR_MAX_WIDTH = 600;
export const SIDEBAR_SHARE = 0.2;
export const GIT_PANEL_WIDTH = 320;
export const GIT_PANEL_MIN_WIDTH = 240;
export const EDITOR_MIN_WIDTH = 300;
export const CHAT_MIN_WIDTH = 200;
export const EDITOR_SHARE = 0.6;

export interface LayoutInput {
  width: number;
  sidebarCollapsed: boolean;
  gitPanelVisible: boolean;
}

export interface LayoutWidths {
  sidebarWidth: number;
  gitPanelWidth: number;
  // what the editor and the chat share
  panelsWidth: number;
  editorWidth: number;
}

export function sidebarWidthFor(width: number, collapsed: boolean): number {
  if (collapsed) return 0;
  const share = Math.floor(width * SIDEBAR_SHARE);
  return Math.min(SIDEBAR_MAX_WIDTH, Math.max(SIDEBAR_MIN_WIDTH, share));
}

// The git panel shrinks towards its minimum before the editor and chat lose their own.
export function gitPanelWidthFor(rest: number, visible: boolean): number {
  if (!visible) return 0;
  const spare = rest - EDITOR_MIN_WIDTH - CHAT_MIN_WIDTH;
  return Math.min(GIT_PANEL_WIDTH, Math.max(GIT_PANEL_MIN_WIDTH, spare));
}

// An editor width (computed or dragged) within the room the two panels share.
export function clampEditorWidth(wanted: number, panelsWidth: number): number {
  const most = Math.max(0, panelsWidth - CHAT_MIN_WIDTH);
  return Math.max(0, Math.min(most, Math.max(EDITOR_MIN_WIDTH, Math.floor(wanted))));
}

export function computeLayout({
  width,
  sidebarCollapsed,
  gitPanelVisible,
}: LayoutInput): LayoutWidths {
  const w = Math.max(0, Math.floor(width));
  const sidebarWidth = sidebarWidthFor(w, sidebarCollapsed);
  const rest = Math.max(0, w - ACTIVITY_BAR_WIDTH - sidebarWidth);
  const gitPanelWidth = gitPanelWidthFor(rest, gitPanelVisible);
  const panelsWidth = Math.max(0, rest - gitPanelWidth);
  const editorWidth = clampEditorWidth(panelsWidth * EDITOR_SHARE, panelsWidth);
  return { sidebarWidth, gitPanelWidth, panelsWidth, editorWidth };
}

// The splitter sits between the two panels: with the editor first it is the editor's right
// edge, with the editor second its left edge, so the drag measures from the far side.
export function draggedEditorWidth(
  pointerX: number,
  panels: { left: number; right: number },
  editorFirst: boolean,
): number {
  const wanted = editorFirst ? pointerX - panels.left : panels.right - pointerX;
  return clampEditorWidth(wanted, panels.right - panels.left);
}
