import { useCallback, useRef, useState } from 'react';
import { UnsavedEditsDialog, type UnsavedChoice } from './UnsavedEditsDialog';
import { isSameOrInside } from '../../services/workspacePaths';
import type { EditorFile } from '../../types/editor';

export interface UnsavedEditsGuardOptions {
  // The open files as they are now (also after a save that was just awaited).
  readOpenFiles: () => EditorFile[];
  saveFile: (path: string) => Promise<unknown>;
}

interface Prompt {
  names: string[];
  purpose: 'close' | 'delete';
  resolve: (choice: UnsavedChoice) => void;
}

const modifiedFiles = (files: EditorFile[], under?: string) =>
  files.filter((f) => f.modified && (under === undefined || isSameOrInside(f.path, under)));

// Asks before modified open files would be closed or deleted; `dialog` is rendered by App.
export function useUnsavedEditsGuard({ readOpenFiles, saveFile }: UnsavedEditsGuardOptions) {
  const [prompt, setPrompt] = useState<Prompt | null>(null);
  const latest = useRef({ readOpenFiles, saveFile });
  latest.current = { readOpenFiles, saveFile };

  // One question at a time: a new one (the window closing while a project switch asks) answers
  // the one shown with 取消, so its caller does not wait forever.
  const shown = useRef<Prompt | null>(null);
  const ask = (files: EditorFile[], purpose: Prompt['purpose']) =>
    new Promise<UnsavedChoice>((resolve) => {
      shown.current?.resolve('cancel');
      shown.current = { names: files.map((f) => f.name), purpose, resolve };
      setPrompt(shown.current);
    });

  // True once every open file may be closed: nothing modified, saved, or discarded by the user.
  const settleUnsavedEdits = useCallback(async (): Promise<boolean> => {
    const modified = modifiedFiles(latest.current.readOpenFiles());
    if (modified.length === 0) return true;
    const choice = await ask(modified, 'close');
    if (choice === 'cancel') return false;
    if (choice === 'discard') return true;
    for (const file of modified) {
      try {
        await latest.current.saveFile(file.path);
      } catch (error) {
        console.error('[App] 保存文件失败:', error);
        return false;
      }
    }
    // A save the user declined (the file changed on disk) leaves its edits, and so the files open.
    return modifiedFiles(latest.current.readOpenFiles()).length === 0;
  }, []);

  // True when nothing modified is open at or below `path`, or the user lets those edits go.
  const confirmDeleteEdits = useCallback(async (path: string): Promise<boolean> => {
    const modified = modifiedFiles(latest.current.readOpenFiles(), path);
    if (modified.length === 0) return true;
    return (await ask(modified, 'delete')) === 'discard';
  }, []);

  const dialog = prompt && (
    <UnsavedEditsDialog
      names={prompt.names}
      purpose={prompt.purpose}
      onChoose={(choice) => {
        if (shown.current === prompt) shown.current = null;
        setPrompt(null);
        prompt.resolve(choice);
      }}
    />
  );

  return { settleUnsavedEdits, confirmDeleteEdits, dialog };
}
