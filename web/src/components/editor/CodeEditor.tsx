import Editor, { type Monaco, type OnMount } from '@monaco-editor/react';
import type { editor } from 'monaco-editor';
import { useEffect, useRef, useState } from 'react';
import { diffMarks, type EditorTheme } from '../../editor/diffDecorations';
import {
  isApplyingOutsideText,
  modelFor,
  pathOfModel,
  saveViewState,
  viewStateOf,
} from '../../editor/editorModels';
import { LARGE_TEXT_LENGTH } from '../../editor/largeText';
import { liveBuffers } from '../../editor/liveBuffers';
import { prepareEditor } from '../../editor/monacoSetup';
import type { EditorFile } from '../../types/editor';
import type { DiffLine } from '../../types/git';

// The page text follows the model this long after the last keystroke, never per keystroke. A
// large text is costly to copy, so it follows only when the editor leaves the file; saving
// reads the model itself.
export const CONTENT_SYNC_DELAY_MS = 400;

// Helpers whose work on each keystroke or cursor move grows with the whole text (the completion
// list of every declaration, the outline behind sticky scroll, folding ranges, searches for the
// word or selection under the cursor, and the editor worker's scans for links, colours, unusual
// characters and the minimap's section headers, each on its own copy of the text) are off for a
// large text, and back on for the next file. Brackets are matched only beside the caret: past a
// few million characters the editor keeps no bracket tree, and its search for the brackets
// around the caret scanned lines for 20 ms on the page thread after each pause in typing.
const LARGE_TEXT_OPTIONS: editor.IEditorOptions = {
  matchBrackets: 'near',
  minimap: { showRegionSectionHeaders: false, showMarkSectionHeaders: false },
  quickSuggestions: false,
  suggestOnTriggerCharacters: false,
  stickyScroll: { enabled: false },
  folding: false,
  occurrencesHighlight: 'off',
  selectionHighlight: false,
  links: false,
  colorDecorators: false,
  unicodeHighlight: {
    ambiguousCharacters: false,
    invisibleCharacters: false,
    nonBasicASCII: false,
  },
};
const USUAL_TEXT_OPTIONS: editor.IEditorOptions = {
  matchBrackets: 'always',
  minimap: { showRegionSectionHeaders: true, showMarkSectionHeaders: true },
  quickSuggestions: { other: 'on', comments: 'off', strings: 'off' },
  suggestOnTriggerCharacters: true,
  stickyScroll: { enabled: true },
  folding: true,
  occurrencesHighlight: 'singleFile',
  selectionHighlight: true,
  links: true,
  colorDecorators: true,
  unicodeHighlight: {
    ambiguousCharacters: true,
    invisibleCharacters: true,
    nonBasicASCII: 'inUntrustedWorkspace',
  },
};
const isLarge = (model: editor.ITextModel) => model.getValueLength() > LARGE_TEXT_LENGTH;

// The wrapper keeps its container hidden until the editor is ready, so a new editor measures
// itself as a few pixels wide. A model shown then is wrapped at one column: a large text became
// tens of millions of view lines (seconds, and gigabytes) before the real width arrived.
const hasRoom = (ed: editor.IStandaloneCodeEditor) => ed.getLayoutInfo().contentWidth > 20;

// Set before the model is shown: the helpers a large text turns off would do their first pass
// over the whole text as it attaches.
function showModel(ed: editor.IStandaloneCodeEditor, model: editor.ITextModel, file: EditorFile) {
  ed.updateOptions({
    readOnly: file.readOnly === true,
    ...(isLarge(model) ? LARGE_TEXT_OPTIONS : USUAL_TEXT_OPTIONS),
  });
  if (ed.getModel() !== model) ed.setModel(model);
}

const OPTIONS: editor.IStandaloneEditorConstructionOptions = {
  fontSize: 14,
  fontFamily: "'Fira Code', 'Cascadia Code', 'Consolas', monospace",
  fontLigatures: true,
  tabSize: 2,
  minimap: { enabled: true },
  wordWrap: 'on',
  lineNumbers: 'on',
  scrollBeyondLastLine: false,
  automaticLayout: true,
  padding: { top: 8 },
  renderWhitespace: 'selection',
  bracketPairColorization: { enabled: true },
  smoothScrolling: true,
  cursorBlinking: 'smooth',
  cursorSmoothCaretAnimation: 'on',
  scrollbar: {
    verticalScrollbarSize: 8,
    horizontalScrollbarSize: 8,
    verticalSliderSize: 8,
    horizontalSliderSize: 8,
    useShadows: false,
  },
};

export interface CodeEditorProps {
  file: EditorFile;
  theme: EditorTheme;
  diffLines: readonly DiffLine[];
  onSave: (path: string) => unknown;
  onContentChange: (path: string, content: string) => void;
  onLineCount: (count: number) => void;
}

export function CodeEditor({
  file,
  theme,
  diffLines,
  onSave,
  onContentChange,
  onLineCount,
}: CodeEditorProps) {
  const editorRef = useRef<editor.IStandaloneCodeEditor | null>(null);
  const monacoRef = useRef<Monaco | null>(null);
  const decorations = useRef<editor.IEditorDecorationsCollection | null>(null);
  const saveAction = useRef<{ dispose(): void } | null>(null);
  const [ready, setReady] = useState(false);
  const [sized, setSized] = useState(false);

  // Read by the key command and the change handler, which are bound once per editor.
  const latest = useRef({ path: file.path, onSave, onContentChange, onLineCount });
  latest.current = { path: file.path, onSave, onContentChange, onLineCount };
  const syncTimers = useRef(new Map<string, ReturnType<typeof setTimeout>>());
  const unsynced = useRef(new Set<string>());

  const syncNow = (path: string) => {
    clearTimeout(syncTimers.current.get(path));
    syncTimers.current.delete(path);
    unsynced.current.delete(path);
    const buffer = liveBuffers.get(path);
    if (buffer) latest.current.onContentChange(path, buffer.text());
  };

  const handleMount: OnMount = (ed, monaco) => {
    editorRef.current = ed;
    monacoRef.current = monaco;
    decorations.current = ed.createDecorationsCollection();

    // Saves the file that is active at the key press. An action, not addCommand: nothing that
    // addCommand registers is ever removed, and its handler kept every closed editor alive with
    // the text of the last file it showed.
    saveAction.current = ed.addAction({
      id: 'wrenhaven.save',
      label: '保存',
      keybindings: [monaco.KeyMod.CtrlCmd | monaco.KeyCode.KeyS],
      run: () => {
        void latest.current.onSave(latest.current.path);
      },
    });
    // Runs inside every keystroke: the status line hears of the line count only when it moved,
    // so typing within a line sets no page state.
    let reportedLines = -1;
    ed.onDidChangeModel(() => {
      reportedLines = -1;
    });
    ed.onDidChangeModelContent(() => {
      const model = ed.getModel();
      const lines = model ? model.getLineCount() : -1;
      if (model && lines !== reportedLines) {
        reportedLines = lines;
        latest.current.onLineCount(lines);
      }
      const path = model && pathOfModel(model);
      if (!path || isApplyingOutsideText()) return;
      liveBuffers.edited(path);
      unsynced.current.add(path);
      clearTimeout(syncTimers.current.get(path));
      if (!isLarge(model)) {
        syncTimers.current.set(
          path,
          setTimeout(() => syncNow(path), CONTENT_SYNC_DELAY_MS),
        );
      }
    });
    setReady(true);
  };

  // The container is shown by now; the first model waits for the editor's real width.
  useEffect(() => {
    const ed = editorRef.current;
    if (!ready || !ed) return;
    ed.layout();
    if (hasRoom(ed)) {
      setSized(true);
      return;
    }
    const sub = ed.onDidLayoutChange(() => {
      if (!hasRoom(ed)) return;
      sub.dispose();
      setSized(true);
    });
    return () => sub.dispose();
  }, [ready]);

  // Each file shows its own model with its own cursor and scroll position.
  useEffect(() => {
    const ed = editorRef.current;
    const monaco = monacoRef.current;
    if (!sized || !ed || !monaco) return;
    const model = modelFor(monaco, file);
    if (ed.getModel() !== model) {
      const shown = ed.getModel();
      const shownPath = shown && pathOfModel(shown);
      if (shownPath) {
        saveViewState(shownPath, ed.saveViewState());
        if (unsynced.current.has(shownPath)) syncNow(shownPath);
      }
      decorations.current?.clear();
      showModel(ed, model, file);
      // The wrapper starts with a model of its own; each file has one by its path instead.
      if (shown && !shownPath && shown.uri.scheme !== 'file') shown.dispose();
      const state = viewStateOf(file.path);
      if (state) ed.restoreViewState(state);
    } else {
      showModel(ed, model, file);
    }
    onLineCount(model.getLineCount());
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [sized, file.path, file.readOnly]);

  useEffect(() => {
    const collection = decorations.current;
    const monaco = monacoRef.current;
    if (!sized || !collection || !monaco) return;
    collection.clear();
    if (diffLines.length === 0) return;
    collection.set(
      diffMarks(diffLines, theme).map((mark) => ({
        range: new monaco.Range(mark.line, 1, mark.line, 1),
        options: {
          isWholeLine: true,
          className: mark.className,
          overviewRuler: {
            color: mark.rulerColor,
            position: monaco.editor.OverviewRulerLane.Center,
          },
        },
      })),
    );
  }, [sized, diffLines, theme, file.path]);

  // Leaving: remember where the user was, and hand over text still waiting for its sync.
  useEffect(
    () => () => {
      const ed = editorRef.current;
      const model = ed?.getModel();
      const path = model && pathOfModel(model);
      if (ed && path) saveViewState(path, ed.saveViewState());
      for (const path of [...unsynced.current]) syncNow(path);
      saveAction.current?.dispose();
    },
    [],
  );

  return (
    <Editor
      height="100%"
      theme={theme === 'light' ? 'light' : 'vs-dark'}
      options={OPTIONS}
      keepCurrentModel
      saveViewState={false}
      beforeMount={prepareEditor}
      onMount={handleMount}
    />
  );
}
