import { useCallback, useEffect, useMemo, useRef, useState, type SetStateAction } from 'react';
import { confirmOverwrite } from '../editor/editorPrompts';
import { placeholderLanguageFor } from '../editor/editorLanguage';
import { restoreLineEnds, sameAsDisk, withoutBom } from '../editor/lineEnds';
import { liveBuffers } from '../editor/liveBuffers';
import { fileService } from '../services/fileService';
import { baseName } from '../services/workspacePaths';
import type { EditorFile } from '../types/editor';

// How often the active tab looks for changes that others (the agent) wrote to its file (and every
// tab when the window regains the focus); files above the size are only compared when saved.
export const DISK_CHECK_INTERVAL_MS = 3_000;
const DISK_CHECK_MAX_LENGTH = 4 * 1024 * 1024;

export interface EditorFilesState {
  openFiles: EditorFile[];
  activeFilePath: string | null;
  activeFile: EditorFile | null;
  handleFileSelect: (path: string) => Promise<void>;
  handleFileClose: (path: string) => void;
  handleContentChange: (path: string, content: string) => void;
  // Resolves false when the file stays unsaved (the user kept a text changed on disk, or typed
  // during the write).
  handleFileSave: (path: string) => Promise<boolean>;
  handleSaveCurrentFile: () => Promise<void>;
  // Resolves once the saves under way have ended, however they ended.
  savesSettled: () => Promise<void>;
  setActiveFilePath: (path: SetStateAction<string | null>) => void;
  setOpenFiles: (files: SetStateAction<EditorFile[]>) => void;
  // Moves on whenever an open file's text on disk changes (a save, or a re-read of what another
  // program wrote), so views of the disk (the diff gutter) can follow.
  diskVersion: number;
}

// Shown in place of a file that could not be read (missing, not UTF-8 …). It is read-only, so
// that neither Ctrl+S nor save-all can write the placeholder over the file.
export function unreadablePlaceholder(path: string): EditorFile {
  const name = baseName(path);
  return {
    path,
    name,
    content: `// 无法读取文件: ${name}`,
    modified: false,
    language: placeholderLanguageFor(name),
    readOnly: true,
  };
}

const isText = (file: EditorFile) => !file.isImage && !file.readOnly;
const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

export interface EditorFilesOptions {
  // Told when a save fails, with the text to show the user; the file keeps its edits and mark.
  onSaveFailed?: (message: string) => void;
}

export function useEditorFiles({ onSaveFailed }: EditorFilesOptions = {}): EditorFilesState {
  const [openFiles, setOpenFilesState] = useState<EditorFile[]>([]);
  const [activeFilePath, setActivePathState] = useState<string | null>(null);
  const [diskVersion, setDiskVersion] = useState(0);

  // The latest values for callbacks that run after awaits; updated with every change.
  const filesRef = useRef(openFiles);
  const activeRef = useRef(activeFilePath);
  // The text of each file as it was last read from or written to disk, byte-order mark and line
  // endings as they are there; the editor's text may differ in both (lineEnds.ts).
  const diskText = useRef(new Map<string, string>());
  const reportFailure = useRef(onSaveFailed);
  reportFailure.current = onSaveFailed;
  const reading = useRef(new Map<string, Promise<void>>());
  const saving = useRef(new Map<string, Promise<boolean>>());

  const setOpenFiles = useCallback((next: SetStateAction<EditorFile[]>) => {
    const files = typeof next === 'function' ? next(filesRef.current) : next;
    if (files === filesRef.current) return;
    filesRef.current = files;
    setOpenFilesState(files);
  }, []);

  const setActiveFilePath = useCallback((next: SetStateAction<string | null>) => {
    const path = typeof next === 'function' ? next(activeRef.current) : next;
    activeRef.current = path;
    setActivePathState(path);
  }, []);

  const updateFile = useCallback(
    (path: string, change: (file: EditorFile) => EditorFile) => {
      setOpenFiles((files) => {
        let changed = false;
        const next = files.map((file) => {
          if (file.path !== path) return file;
          const updated = change(file);
          if (updated !== file) changed = true;
          return updated;
        });
        return changed ? next : files;
      });
    },
    [setOpenFiles],
  );

  const handleFileSelect = useCallback(
    async (path: string) => {
      if (filesRef.current.some((file) => file.path === path)) {
        setActiveFilePath(path);
        return;
      }
      // A second open of a path still being read waits for the first read.
      const pending = reading.current.get(path);
      if (pending) return pending;
      const read = (async () => {
        let file: EditorFile;
        try {
          file = await fileService.openFile(path);
          if (!file.isImage) {
            diskText.current.set(path, file.content);
            file = { ...file, content: withoutBom(file.content) };
          }
        } catch (error) {
          console.error('[App] 读取文件失败:', error);
          file = unreadablePlaceholder(path);
        }
        setOpenFiles((files) => (files.some((f) => f.path === path) ? files : [...files, file]));
        setActiveFilePath(path);
      })();
      reading.current.set(path, read);
      try {
        await read;
      } finally {
        reading.current.delete(path);
      }
    },
    [setActiveFilePath, setOpenFiles],
  );

  const handleFileClose = useCallback(
    (path: string) => {
      const remaining = filesRef.current.filter((file) => file.path !== path);
      if (remaining.length === filesRef.current.length) return;
      setOpenFiles(remaining);
      if (activeRef.current === path) {
        setActiveFilePath(remaining.length > 0 ? remaining[remaining.length - 1].path : null);
      }
    },
    [setActiveFilePath, setOpenFiles],
  );

  // A text equal to the one on disk is not a change (typing, then undoing all of it).
  const handleContentChange = useCallback(
    (path: string, content: string) => {
      const disk = diskText.current.get(path);
      updateFile(path, (file) =>
        file.readOnly || file.isImage
          ? file
          : { ...file, content, modified: disk === undefined || !sameAsDisk(disk, content) },
      );
    },
    [updateFile],
  );

  const saveNow = useCallback(
    async (path: string): Promise<boolean> => {
      const file = filesRef.current.find((f) => f.path === path);
      if (!file || !isText(file) || !file.modified) return true;

      const known = diskText.current.get(path);
      if (known !== undefined) {
        const onDisk = await fileService.readFile(path).catch(() => undefined);
        if (onDisk !== undefined && onDisk !== known && !(await confirmOverwrite(file.name))) {
          return false;
        }
      }

      const buffer = liveBuffers.get(path);
      const version = buffer?.version();
      const written = buffer ? buffer.text() : file.content;
      const bytes = known === undefined ? written : restoreLineEnds(known, written);
      try {
        await fileService.writeFile(path, bytes);
      } catch (error) {
        reportFailure.current?.(`保存“${file.name}”失败: ${errorText(error)}`);
        throw error;
      }
      diskText.current.set(path, bytes);
      setDiskVersion((v) => v + 1);

      // Typing during the write keeps the file marked: only the text written counts as saved.
      const current = filesRef.current.find((f) => f.path === path);
      const unchanged = buffer
        ? liveBuffers.get(path) === buffer && buffer.version() === version
        : current?.content === written;
      if (unchanged) updateFile(path, (f) => ({ ...f, content: written, modified: false }));
      return unchanged;
    },
    [updateFile],
  );

  // Saves of one path run one after another, so two quick Ctrl+S never interleave.
  const handleFileSave = useCallback(
    (path: string) => {
      const previous = saving.current.get(path) ?? Promise.resolve(true);
      const next = previous.catch(() => undefined).then(() => saveNow(path));
      saving.current.set(path, next);
      const forget = () => {
        if (saving.current.get(path) === next) saving.current.delete(path);
      };
      next.then(forget, forget);
      return next;
    },
    [saveNow],
  );

  const savesSettled = useCallback(async () => {
    await Promise.allSettled([...saving.current.values()]);
  }, []);

  const handleSaveCurrentFile = useCallback(async () => {
    if (activeRef.current !== null) await handleFileSave(activeRef.current);
  }, [handleFileSave]);

  // Re-reads unmodified text files and shows what others wrote to them. A modified file is left
  // alone: saving it asks first.
  const refreshFromDisk = useCallback(
    async (paths: string[]) => {
      for (const path of paths) {
        const file = filesRef.current.find((f) => f.path === path);
        if (!file || !isText(file) || file.modified) continue;
        const onDisk = await fileService.readFile(path).catch(() => undefined);
        if (onDisk === undefined || onDisk === diskText.current.get(path)) continue;
        if (!filesRef.current.some((f) => f.path === path)) continue;
        diskText.current.set(path, onDisk);
        setDiskVersion((v) => v + 1);
        updateFile(path, (current) =>
          current.modified ? current : { ...current, content: withoutBom(onDisk) },
        );
      }
    },
    [updateFile],
  );

  // The editor reports typing without the text; the first edit marks the file.
  useEffect(
    () =>
      liveBuffers.onEdit((path) =>
        updateFile(path, (file) =>
          file.modified || !isText(file) ? file : { ...file, modified: true },
        ),
      ),
    [updateFile],
  );

  // A closed file's model goes with it, so opening it again shows the disk. Files that others
  // opened (the open-file dialog sets the list directly) count as read when they appear.
  useEffect(() => {
    liveBuffers.retain(openFiles.map((file) => file.path));
    const open = new Set(openFiles.map((file) => file.path));
    for (const path of [...diskText.current.keys()]) {
      if (!open.has(path)) diskText.current.delete(path);
    }
    for (const file of openFiles) {
      if (isText(file) && !file.modified && !diskText.current.has(file.path)) {
        diskText.current.set(file.path, file.content);
      }
    }
  }, [openFiles]);

  useEffect(() => {
    const checkActive = () => {
      const file = filesRef.current.find((f) => f.path === activeRef.current);
      if (file && file.content.length <= DISK_CHECK_MAX_LENGTH && !document.hidden) {
        void refreshFromDisk([file.path]);
      }
    };
    const checkAll = () => {
      if (document.hidden) return;
      const small = filesRef.current.filter((f) => f.content.length <= DISK_CHECK_MAX_LENGTH);
      void refreshFromDisk(small.map((f) => f.path));
    };
    const timer = setInterval(checkActive, DISK_CHECK_INTERVAL_MS);
    window.addEventListener('focus', checkAll);
    document.addEventListener('visibilitychange', checkAll);
    return () => {
      clearInterval(timer);
      window.removeEventListener('focus', checkAll);
      document.removeEventListener('visibilitychange', checkAll);
    };
  }, [refreshFromDisk]);

  const activeFile = useMemo(
    () => openFiles.find((file) => file.path === activeFilePath) ?? null,
    [openFiles, activeFilePath],
  );

  return {
    openFiles,
    activeFilePath,
    activeFile,
    handleFileSelect,
    handleFileClose,
    handleContentChange,
    handleFileSave,
    handleSaveCurrentFile,
    savesSettled,
    setActiveFilePath,
    setOpenFiles,
    diskVersion,
  };
}
