import type { Monaco } from '@monaco-editor/react';
import type { editor } from 'monaco-editor';
import type { EditorFile } from '../types/editor';
import { editorLanguageFor } from './editorLanguage';
import { modelLanguageFor } from './largeText';
import { liveBuffers } from './liveBuffers';

// One model per open file, kept while the file is open (also while the panel is hidden), with
// the view state (cursor, scroll) of its last showing.
interface ModelEntry {
  model: editor.ITextModel;
  // The page text the model last agreed with: set when the model is made, when its text is
  // read and when a change from disk is applied. Anything else in `content` came from outside.
  synced: string;
  viewState: editor.ICodeEditorViewState | null;
}

const entries = new Map<string, ModelEntry>();
let applyingOutside = false;

// Edits that the page itself applies (a file changed on disk) are not the user's typing.
export function isApplyingOutsideText(): boolean {
  return applyingOutside;
}

export function modelFor(monaco: Monaco, file: EditorFile): editor.ITextModel {
  const known = entries.get(file.path);
  if (known && !known.model.isDisposed()) return known.model;

  // Uri.file keeps "a%20b.txt" and "a b.txt" apart; parsing the path as a URI would not.
  const uri = monaco.Uri.file(file.path);
  const stray = monaco.editor.getModel(uri);
  if (stray) stray.dispose();
  const model: editor.ITextModel = monaco.editor.createModel(
    file.content,
    modelLanguageFor(monaco, editorLanguageFor(file.path), file.content.length),
    uri,
  );
  const entry: ModelEntry = { model, synced: file.content, viewState: null };
  entries.set(file.path, entry);
  liveBuffers.attach(file.path, {
    text() {
      entry.synced = model.getValue();
      return entry.synced;
    },
    version: () => model.getVersionId(),
    dispose() {
      if (entries.get(file.path) === entry) entries.delete(file.path);
      model.dispose();
    },
  });
  return model;
}

export function pathOfModel(model: editor.ITextModel): string | undefined {
  for (const [path, entry] of entries) if (entry.model === model) return path;
  return undefined;
}

export function saveViewState(path: string, state: editor.ICodeEditorViewState | null): void {
  const entry = entries.get(path);
  if (entry) entry.viewState = state;
}

export function viewStateOf(path: string): editor.ICodeEditorViewState | null {
  return entries.get(path)?.viewState ?? null;
}

// Brings models up to date with page text that changed from outside (a file re-read from disk).
// Applied as an edit, so undo can bring the user's own text back.
export function applyOutsideText(files: readonly EditorFile[]): void {
  for (const file of files) {
    const entry = entries.get(file.path);
    if (!entry || file.modified || file.content === entry.synced) continue;
    if (entry.model.getValue() !== file.content) {
      applyingOutside = true;
      try {
        entry.model.pushStackElement();
        entry.model.pushEditOperations(
          [],
          [{ range: entry.model.getFullModelRange(), text: file.content }],
          () => null,
        );
        entry.model.pushStackElement();
      } finally {
        applyingOutside = false;
      }
    }
    entry.synced = file.content;
  }
}
