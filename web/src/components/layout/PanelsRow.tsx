import type { MouseEvent, ReactNode, RefObject } from 'react';
import type { LayoutState, PanelId } from '../../hooks/usePanelLayout';

export interface PanelsRowProps {
  layout: LayoutState;
  panelsRef: RefObject<HTMLDivElement>;
  splitterDragging: boolean;
  onSplitterMouseDown: (e: MouseEvent) => void;
  editor: ReactNode;
  chat: ReactNode;
}

// The editor and the chat side by side in their order, the editor's splitter between them.
export function PanelsRow({
  layout,
  panelsRef,
  splitterDragging,
  onSplitterMouseDown,
  editor,
  chat,
}: PanelsRowProps) {
  const bothPanels = layout.editorVisible && layout.chatVisible;
  const editorFirst = layout.panelOrder[0] === 'editor';
  const visiblePanels = layout.panelOrder.filter((p) =>
    p === 'editor' ? layout.editorVisible : layout.chatVisible,
  );

  const wrapperClass = (panel: PanelId) => {
    const index = visiblePanels.indexOf(panel);
    let name = `panel-wrapper ${panel}-wrapper`;
    if (index < 0) return name + ' panel-hidden';
    if (bothPanels && index === 0) name += ' first';
    if (index === visiblePanels.length - 1) name += ' last';
    return name;
  };

  const editorPanel = layout.editorVisible && (
    <div
      key="editor"
      className={wrapperClass('editor')}
      style={bothPanels ? { width: layout.editorWidth } : undefined}
    >
      {editor}
      {bothPanels && (
        <div
          className={`resize-handle vertical ${editorFirst ? 'at-right' : 'at-left'}${splitterDragging ? ' dragging' : ''}`}
          onMouseDown={onSplitterMouseDown}
        />
      )}
    </div>
  );

  // The chat stays mounted while hidden, so a streaming answer is still received and stored.
  const chatPanel = (
    <div
      key="chat"
      className={wrapperClass('chat')}
      // basis 0: the chat takes what the editor leaves, never a share by its content's width
      style={bothPanels ? { flex: '1 1 0%' } : undefined}
      aria-hidden={!layout.chatVisible || undefined}
    >
      {chat}
    </div>
  );

  return (
    <div className={`panels-container${bothPanels ? ' split' : ''}`} ref={panelsRef}>
      {layout.panelOrder.map((p) => (p === 'editor' ? editorPanel : chatPanel))}
    </div>
  );
}
