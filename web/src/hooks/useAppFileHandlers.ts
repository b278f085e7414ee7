import { useCallback, useRef } from 'react';
import { closeDeleted, repointOpenFiles, type OpenFilesState } from '../layout/openFilePaths';
import { fileService } from '../services/fileService';
import { freePathIn } from '../services/folderGuard';
import type { EditorFile } from '../types/editor';

export interface AppFileDeps {
  activeProjectPath: string | null;
  openFiles: EditorFile[];
  activeFilePath: string | null;
  setOpenFiles: (files: EditorFile[]) => void;
  setActiveFilePath: (path: string | null) => void;
  handleFileSelect: (path: string) => unknown;
  // Told what changed, so the tree lists those places alone.
  refreshFileTree: (changed?: string[]) => void;
  openFolderByPath: (path: string) => unknown;
}

export const OPEN_FILE_FILTERS = [
  { name: '所有文件', extensions: ['*'] },
  { name: 'TypeScript', extensions: ['ts', 'tsx'] },
  { name: 'JavaScript', extensions: ['js', 'jsx'] },
  { name: '文本文件', extensions: ['txt', 'md', 'json'] },
];

// App's own file handlers. They read the latest state through a ref, since each awaits the
// shell first; a failing fileService call stops the handler and its rejection goes back to
// the caller.
export function useAppFileHandlers(deps: AppFileDeps) {
  const latest = useRef(deps);
  latest.current = deps;

  const apply = useCallback((update: (state: OpenFilesState) => OpenFilesState) => {
    const { openFiles, activeFilePath, setOpenFiles, setActiveFilePath } = latest.current;
    const next = update({ openFiles, activeFilePath });
    setOpenFiles(next.openFiles);
    if (next.activeFilePath !== activeFilePath) setActiveFilePath(next.activeFilePath);
  }, []);

  const handleNewFile = useCallback(async (folder?: string) => {
    const target = folder || latest.current.activeProjectPath;
    if (!target) return;
    const path = await freePathIn(target, 'untitled');
    await fileService.createFile(path);
    latest.current.refreshFileTree([path]);
    await latest.current.handleFileSelect(path);
  }, []);

  const handleNewFolder = useCallback(async (folder?: string) => {
    const target = folder || latest.current.activeProjectPath;
    if (!target) return;
    const path = await freePathIn(target, 'new-folder', true);
    await fileService.createDirectory(path);
    latest.current.refreshFileTree([path]);
  }, []);

  const handleRenameItem = useCallback(
    async (oldPath: string, newPath: string) => {
      await fileService.renameItem(oldPath, newPath);
      apply((state) => repointOpenFiles(state, oldPath, newPath));
      latest.current.refreshFileTree([oldPath, newPath]);
    },
    [apply],
  );

  const handleMoveItem = useCallback(
    async (sourcePath: string, destPath: string) => {
      await fileService.moveItem(sourcePath, destPath);
      apply((state) => repointOpenFiles(state, sourcePath, destPath));
      latest.current.refreshFileTree([sourcePath, destPath]);
    },
    [apply],
  );

  const handleCopyItem = useCallback(async (sourcePath: string, destPath: string) => {
    await fileService.copyItem(sourcePath, destPath);
    latest.current.refreshFileTree([destPath]);
  }, []);

  const handleDeleteItem = useCallback(
    async (path: string, kind: string) => {
      if (kind === 'folder') await fileService.deleteDirectory(path);
      else await fileService.deleteFile(path);
      apply((state) => closeDeleted(state, path));
      latest.current.refreshFileTree([path]);
    },
    [apply],
  );

  const handleOpenFileDialog = useCallback(async () => {
    try {
      const chosen = await fileService.openFileDialog({
        multiple: false,
        filters: OPEN_FILE_FILTERS,
      });
      const path = Array.isArray(chosen) ? chosen[0] : chosen;
      if (!path) return;
      const file = await fileService.openFile(path);
      const { openFiles, setOpenFiles, setActiveFilePath } = latest.current;
      if (!openFiles.some((f) => f.path === path)) setOpenFiles([...openFiles, file]);
      setActiveFilePath(path);
    } catch (error) {
      console.error('打开文件失败:', error);
    }
  }, []);

  const handleOpenFolderDialog = useCallback(async () => {
    const folder = await fileService.openFolderDialog();
    if (folder) await latest.current.openFolderByPath(folder);
  }, []);

  return {
    handleNewFile,
    handleNewFolder,
    handleRenameItem,
    handleMoveItem,
    handleCopyItem,
    handleDeleteItem,
    handleOpenFileDialog,
    handleOpenFolderDialog,
  };
}
