import { useCallback, useRef, useState } from 'react';
import { useLatest } from '../../hooks/useLatest';
import { useMounted } from '../../hooks/useMounted';
import * as opener from '../../platform/opener';
import { fileService } from '../../services/fileService';
import { freePathIn } from '../../services/folderGuard';
import {
  baseName,
  existingNameMessage,
  invalidNameReason,
  isSameOrInside,
  joinPath,
  parentPath,
} from '../../services/workspacePaths';
import type { ClipboardEntry, ExplorerNode } from './explorerNodes';
import type { RenameState } from './FileTreeRows';
import { errorText, type ProjectTrees } from './useProjectTrees';

type Outcome = Promise<boolean | void> | boolean | void;

// The application's handlers behind the panel's actions.
export interface ExplorerHandlers {
  onFileSelect?: (path: string) => unknown;
  // Both resolve false when the user kept things as they were (unsaved edits).
  onRemoveProject?: (path: string) => Outcome;
  onSetActiveProject?: (path: string) => Outcome;
  onRefreshProject?: (path: string) => unknown;
  onNewFile?: (folder: string) => unknown;
  onNewFolder?: (folder: string) => unknown;
  onRename?: (oldPath: string, newPath: string) => unknown;
  // Resolves false when the user kept the item (it holds unsaved edits).
  onDelete?: (path: string, type: 'file' | 'folder') => Outcome;
  onCopy?: (source: string, destination: string) => unknown;
  onMove?: (source: string, destination: string) => unknown;
}

interface PendingDeletion {
  path: string;
  type: 'folder';
}

// What the user does in the panel: project actions, the menus' entries, the clipboard, the
// inline rename and the folder deletion's confirmation. Each step's failure is shown.
export function useExplorerActions(handlers: ExplorerHandlers, trees: ProjectTrees) {
  const [clipboard, setClipboard] = useState<ClipboardEntry | null>(null);
  const [renaming, setRenaming] = useState<RenameState | null>(null);
  const [pendingDeletion, setPendingDeletion] = useState<PendingDeletion | null>(null);
  const [failure, setFailure] = useState<string | null>(null);

  // Current values for steps that run after awaits.
  const handlersRef = useLatest(handlers);
  const renamingRef = useLatest(renaming);
  const committing = useRef(false);
  const alive = useMounted();
  const { patchTree, reloadTreesAround, expandFolder } = trees;

  // Runs a step of the user's; a failure is shown in the panel and still logged as unhandled.
  const attempt = useCallback(async (step: () => Promise<unknown>) => {
    setFailure(null);
    try {
      await step();
    } catch (error) {
      if (alive.current) setFailure(errorText(error));
      throw error;
    }
  }, []);
  const run = useCallback(
    (step: () => Promise<unknown>) => {
      attempt(step).catch((error) => {
        console.error('[ExplorerPanel] 操作失败:', error);
      });
    },
    [attempt],
  );

  const onHeaderClick = (projectPath: string) =>
    run(async () => {
      if (trees.isExpanded(projectPath)) {
        trees.collapseProject(projectPath);
        return;
      }
      trees.ensureTree(projectPath);
      const activated = await handlersRef.current.onSetActiveProject?.(projectPath);
      if (activated === false) return;
      trees.expandProject(projectPath);
    });

  const onRefresh = (projectPath: string) =>
    run(async () => {
      await trees.loadTree(projectPath);
      handlersRef.current.onRefreshProject?.(projectPath);
    });

  const onReveal = (projectPath: string) => {
    opener.revealItemInDir(projectPath).catch((error: unknown) => {
      console.error('[ExplorerPanel] 打开资源管理器失败:', error);
      setFailure(errorText(error));
    });
  };

  const onCloseProject = (projectPath: string) =>
    run(async () => {
      const removed = await handlersRef.current.onRemoveProject?.(projectPath);
      if (removed === false) return;
      trees.dropProject(projectPath);
    });

  // A new file in `folder`, then its name is edited in place.
  const createFileIn = async (folder: string, projectPath: string) => {
    const path = await freePathIn(folder, 'untitled');
    await fileService.createFile(path);
    if (folder !== projectPath) expandFolder(folder);
    await patchTree(projectPath, [path]);
    setRenaming({ path, text: baseName(path), isNew: true, error: null });
  };

  const createFolderIn = async (folder: string, projectPath: string) => {
    const path = await freePathIn(folder, 'new-folder', true);
    await fileService.createDirectory(path);
    expandFolder(folder);
    await patchTree(projectPath, [path]);
  };

  const paste = async (entry: ClipboardEntry, target: string, projectPath: string) => {
    if (isSameOrInside(target, entry.path)) return;
    // Cutting into the folder the item is already in moves nothing.
    if (entry.operation === 'cut' && parentPath(entry.path) === target) {
      setClipboard(null);
      return;
    }
    const destination = await freePathIn(target, entry.name, entry.type === 'folder');
    if (entry.operation === 'copy') {
      await handlersRef.current.onCopy?.(entry.path, destination);
    } else {
      await handlersRef.current.onMove?.(entry.path, destination);
      setClipboard(null);
    }
    if (target !== projectPath) expandFolder(target);
    await patchTree(projectPath, [destination]);
    if (entry.operation === 'cut') await reloadTreesAround(entry.path);
  };

  // An entry of the menu of a row (or of a tree's empty part, with no node).
  const onNodeMenuItem = (id: string, node: ExplorerNode | null, projectPath: string) =>
    run(async () => {
      switch (id) {
        case 'rename':
          if (node) setRenaming({ path: node.path, text: node.name, isNew: false, error: null });
          return;
        case 'delete':
          if (!node) return;
          if (node.type === 'folder') {
            setPendingDeletion({ path: node.path, type: 'folder' });
            return;
          }
          await handlersRef.current.onDelete?.(node.path, 'file');
          await patchTree(projectPath, [node.path]);
          return;
        case 'copy':
        case 'cut':
          if (node)
            setClipboard({ path: node.path, operation: id, name: node.name, type: node.type });
          return;
        case 'paste': {
          if (!clipboard) return;
          const target = !node
            ? projectPath
            : node.type === 'folder'
              ? node.path
              : parentPath(node.path);
          await paste(clipboard, target, projectPath);
          return;
        }
        case 'new-file':
          await createFileIn(projectPath, projectPath);
          return;
        case 'new-file-in':
          if (node) await createFileIn(node.path, projectPath);
          return;
        case 'new-folder':
          await handlersRef.current.onNewFolder?.(projectPath);
          return;
        case 'new-folder-in':
          if (node) await createFolderIn(node.path, projectPath);
          return;
      }
    });

  const onProjectMenuItem = (id: string, projectPath: string) => {
    switch (id) {
      case 'new-file':
        run(async () => handlersRef.current.onNewFile?.(projectPath));
        return;
      case 'new-folder':
        run(async () => handlersRef.current.onNewFolder?.(projectPath));
        return;
      case 'open-in-explorer':
        onReveal(projectPath);
        return;
      case 'close':
        onCloseProject(projectPath);
        return;
    }
  };

  const endRenaming = () => {
    setRenaming(null);
    renamingRef.current = null;
  };

  const refuse = (message: string) =>
    setRenaming((current) => (current ? { ...current, error: message } : current));

  const changeRename = (text: string) =>
    setRenaming((current) => (current ? { ...current, text, error: null } : current));

  const commitRename = () => {
    const state = renamingRef.current;
    if (!state || committing.current) return;
    committing.current = true;
    const text = state.text.trim();
    const oldName = baseName(state.path);
    const select = (path: string) => handlersRef.current.onFileSelect?.(path);
    const commit = async () => {
      if (state.isNew && text === '') {
        await fileService.deleteFile(state.path);
        endRenaming();
        await reloadTreesAround(state.path);
        return;
      }
      if (text === '' || text === oldName) {
        endRenaming();
        if (state.isNew) await select(state.path);
        return;
      }
      const invalid = invalidNameReason(text);
      if (invalid) return refuse(invalid);
      const newPath = joinPath(parentPath(state.path), text);
      if (await fileService.pathExists(newPath)) return refuse(existingNameMessage(text));
      await handlersRef.current.onRename?.(state.path, newPath);
      endRenaming();
      if (state.isNew) await select(newPath);
      await reloadTreesAround(state.path, newPath);
    };
    commit()
      .catch((error) => {
        // a refusal of the shell keeps the field open with the typed name
        console.error('[ExplorerPanel] 重命名失败:', error);
        if (alive.current) refuse(errorText(error));
      })
      .finally(() => {
        committing.current = false;
      });
  };

  const confirmDeletion = () => {
    const pending = pendingDeletion;
    if (!pending) return;
    run(async () => {
      const deleted = await handlersRef.current.onDelete?.(pending.path, 'folder');
      setPendingDeletion(null);
      if (deleted === false) return;
      await reloadTreesAround(pending.path);
    });
  };

  return {
    clipboard,
    renaming,
    pendingDeletion,
    failure,
    clearFailure: () => setFailure(null),
    onHeaderClick,
    onRefresh,
    onReveal,
    onCloseProject,
    onNodeMenuItem,
    onProjectMenuItem,
    changeRename,
    commitRename,
    endRenaming,
    confirmDeletion,
    cancelDeletion: () => setPendingDeletion(null),
  };
}
