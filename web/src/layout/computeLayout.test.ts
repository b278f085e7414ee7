import { describe, expect, it } from 'vitest';
import { computeLayout, draggedEditorWidth } from './computeLayout';

describe('computeLayout', () => {
  // width, collapsed, git → sidebar, git panel, panels, editor
  it.each([
    [1000, false, false, 200, 0, 752, 451],
    [1000, true, false, 0, 0, 952, 571],
    [1000, false, true, 200, 252, 500, 300],
    [1280, false, true, 256, 320, 656, 393],
    [1280, false, false, 256, 0, 976, 585],
    // the plain 20 % share would be 160 px, under the sidebar's own minimum
    [800, false, false, 200, 0, 552, 331],
    [800, true, true, 0, 252, 500, 300],
    // too narrow for every minimum: the chat keeps 200 px, the editor takes what is left
    [800, false, true, 200, 240, 312, 112],
    [3200, false, false, 600, 0, 2552, 1531],
  ])(
    '%i px, collapsed %s, git %s',
    (width, sidebarCollapsed, gitPanelVisible, sidebar, git, panels, editor) => {
      const got = computeLayout({ width, sidebarCollapsed, gitPanelVisible });
      expect(got).toEqual({
        sidebarWidth: sidebar,
        gitPanelWidth: git,
        panelsWidth: panels,
        editorWidth: editor,
      });
    },
  );

  it('fits every column inside the window at every width from 800 px up', () => {
    for (let width = 800; width <= 2400; width += 13) {
      for (const sidebarCollapsed of [false, true]) {
        for (const gitPanelVisible of [false, true]) {
          const l = computeLayout({ width, sidebarCollapsed, gitPanelVisible });
          expect(48 + l.sidebarWidth + l.gitPanelWidth + l.panelsWidth).toBe(width);
          expect(l.panelsWidth - l.editorWidth).toBeGreaterThanOrEqual(200);
          if (!sidebarCollapsed) expect(l.sidebarWidth).toBeGreaterThanOrEqual(200);
          if (gitPanelVisible) expect(l.gitPanelWidth).toBeGreaterThanOrEqual(240);
        }
      }
    }
  });
});

describe('draggedEditorWidth', () => {
  const panels = { left: 248, right: 1248 };
  it.each([
    // pointer x, editor first → width
    [748, true, 500],
    [250, true, 300], // far left: the editor's minimum
    [1240, true, 800], // far right: the chat keeps 200 px
    [748, false, 500], // swapped: the splitter is the editor's left edge
    [1000, false, 300],
    [300, false, 800],
  ])('pointer at %i, editor first %s', (x, editorFirst, width) => {
    expect(draggedEditorWidth(x, panels, editorFirst)).toBe(width);
  });
});
