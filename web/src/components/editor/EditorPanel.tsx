import { useEffect, useMemo, useState } from 'react';
import { applyOutsideText } from '../../editor/editorModels';
import { countLines } from '../../editor/lineEnds';
import type { EditorFile } from '../../types/editor';
import type { DiffLine } from '../../types/git';
import { Icon } from '../shared';
import { CloseTabDialog, type CloseChoice } from './CloseTabDialog';
import { CodeEditor } from './CodeEditor';
import { EditorTabs } from './EditorTabs';
import { ImagePreview } from './ImagePreview';
import { useDocumentTheme } from './useDocumentTheme';
import './EditorPanel.css';

export interface EditorPanelProps {
  files: EditorFile[];
  activeFilePath: string | null;
  onFileSelect?: (path: string) => void;
  onFileClose?: (path: string) => void;
  onContentChange?: (path: string, content: string) => void;
  // Resolves false when the file is still unsaved afterwards (the user kept the disk's text).
  onFileSave?: (path: string) => Promise<boolean | void> | void;
  diffLines?: DiffLine[];
}

const NO_DIFF: DiffLine[] = [];

export function EditorPanel({
  files,
  activeFilePath,
  onFileSelect,
  onFileClose,
  onContentChange,
  onFileSave,
  diffLines = NO_DIFF,
}: EditorPanelProps) {
  const theme = useDocumentTheme();
  const [closing, setClosing] = useState<EditorFile | null>(null);
  const [editorLines, setEditorLines] = useState<{ path: string; count: number } | null>(null);
  const active = files.find((file) => file.path === activeFilePath) ?? null;
  const isPreview = !!active?.isImage && !!active.imageBase64;

  // Text re-read from disk reaches the models of unmodified files.
  useEffect(() => applyOutsideText(files), [files]);

  const contentLines = useMemo(() => (active ? countLines(active.content) : 0), [active?.content]);
  const lineCount = active && editorLines?.path === active.path ? editorLines.count : contentLines;

  const closeTab = (file: EditorFile) => {
    if (file.modified) setClosing(file);
    else onFileClose?.(file.path);
  };

  const finishClose = async (choice: CloseChoice) => {
    const file = closing;
    setClosing(null);
    if (!file || choice === 'cancel') return;
    if (choice === 'save') {
      try {
        if ((await onFileSave?.(file.path)) === false) return;
      } catch (error) {
        console.error('[EditorPanel] 保存失败:', error);
        return;
      }
    }
    onFileClose?.(file.path);
  };

  if (files.length === 0) {
    return (
      <div className="editor-panel empty">
        <div className="editor-empty">
          <Icon name="code" size={48} className="editor-empty-icon" />
          <div className="editor-empty-title">打开文件开始编辑</div>
          <div className="editor-empty-hint">使用左侧资源管理器浏览文件</div>
        </div>
      </div>
    );
  }

  return (
    <div className="editor-panel">
      <EditorTabs
        files={files}
        activeFilePath={activeFilePath}
        onSelect={(path) => onFileSelect?.(path)}
        onClose={closeTab}
      />
      <div className="editor-content">
        {active && isPreview && <ImagePreview file={active} />}
        {active && !isPreview && (
          <CodeEditor
            file={active}
            theme={theme}
            diffLines={diffLines}
            onSave={(path) => onFileSave?.(path)}
            onContentChange={(path, content) => onContentChange?.(path, content)}
            onLineCount={(count) =>
              setEditorLines((shown) =>
                shown?.path === active.path && shown.count === count
                  ? shown
                  : { path: active.path, count },
              )
            }
          />
        )}
      </div>
      {active && !isPreview && (
        <div className="editor-status">
          <span>{active.language}</span>
          <span>UTF-8</span>
          <span>行 {lineCount}</span>
        </div>
      )}
      {closing && <CloseTabDialog name={closing.name} onChoose={(c) => void finishClose(c)} />}
    </div>
  );
}
