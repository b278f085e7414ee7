import { useCallback, useEffect, useLayoutEffect, useRef, useState, type MouseEvent } from 'react';
import { computeLayout, draggedEditorWidth, type LayoutWidths } from '../layout/computeLayout';

export type PanelId = 'editor' | 'chat';

export interface LayoutState {
  editorVisible: boolean;
  chatVisible: boolean;
  editorWidth: number;
  panelOrder: PanelId[];
}

const INITIAL_LAYOUT: LayoutState = {
  editorVisible: false,
  chatVisible: true,
  editorWidth: 0,
  panelOrder: ['editor', 'chat'],
};

export interface PanelLayoutOptions {
  sidebarCollapsed: boolean;
  gitPanelVisible: boolean;
  // Hiding the chat collapses the sidebar too.
  collapseSidebar: () => void;
}

// The frame's widths, measured at mount, on window resizes (one run per frame) and when the
// sidebar or the git panel comes or goes; the two main panels, their order and the editor's
// splitter.
export function usePanelLayout({
  sidebarCollapsed,
  gitPanelVisible,
  collapseSidebar,
}: PanelLayoutOptions) {
  const [layout, setLayout] = useState<LayoutState>(INITIAL_LAYOUT);
  const [widths, setWidths] = useState<LayoutWidths>({
    sidebarWidth: 260,
    gitPanelWidth: 320,
    panelsWidth: 0,
    editorWidth: 0,
  });
  const [splitterDrag, setSplitterDrag] = useState<'editor' | null>(null);
  const appContainerRef = useRef<HTMLDivElement>(null);
  const panelsRef = useRef<HTMLDivElement>(null);

  const measure = useCallback(() => {
    const width = appContainerRef.current?.clientWidth ?? window.innerWidth;
    const next = computeLayout({ width, sidebarCollapsed, gitPanelVisible });
    setWidths(next);
    setLayout((l) =>
      l.editorWidth === next.editorWidth ? l : { ...l, editorWidth: next.editorWidth },
    );
  }, [sidebarCollapsed, gitPanelVisible]);

  useLayoutEffect(() => measure(), [measure]);

  useEffect(() => {
    let frame = 0;
    const onResize = () => {
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(measure);
    };
    window.addEventListener('resize', onResize);
    return () => {
      cancelAnimationFrame(frame);
      window.removeEventListener('resize', onResize);
    };
  }, [measure]);

  const editorFirst = layout.panelOrder[0] === 'editor';
  useEffect(() => {
    if (!splitterDrag) return;
    const onMove = (e: globalThis.MouseEvent) => {
      const rect = panelsRef.current?.getBoundingClientRect();
      if (!rect) return;
      const editorWidth = draggedEditorWidth(e.clientX, rect, editorFirst);
      setLayout((l) => (l.editorWidth === editorWidth ? l : { ...l, editorWidth }));
    };
    const onUp = () => setSplitterDrag(null);
    document.addEventListener('mousemove', onMove);
    document.addEventListener('mouseup', onUp);
    return () => {
      document.removeEventListener('mousemove', onMove);
      document.removeEventListener('mouseup', onUp);
    };
  }, [splitterDrag, editorFirst]);

  const startSplitterDrag = (e: MouseEvent) => {
    e.preventDefault();
    setSplitterDrag('editor');
  };

  const togglePanel = useCallback(
    (panel: PanelId) => {
      setLayout((l) => {
        if (panel === 'editor') return { ...l, editorVisible: !l.editorVisible };
        if (l.chatVisible) collapseSidebar();
        return { ...l, chatVisible: !l.chatVisible };
      });
    },
    [collapseSidebar],
  );
  const swapPanels = useCallback(
    () => setLayout((l) => ({ ...l, panelOrder: [...l.panelOrder].reverse() })),
    [],
  );
  const showEditor = useCallback(
    () => setLayout((l) => (l.editorVisible ? l : { ...l, editorVisible: true })),
    [],
  );

  return {
    layout,
    widths,
    splitterDragging: splitterDrag !== null,
    appContainerRef,
    panelsRef,
    startSplitterDrag,
    togglePanel,
    swapPanels,
    showEditor,
  };
}
