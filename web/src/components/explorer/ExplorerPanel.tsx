import { useCallback, useEffect, useRef, useState, type MouseEvent } from 'react';
import type { ProjectEntry } from '../../hooks/useProjects';
import * as opener from '../../platform/opener';
import { fileService } from '../../services/fileService';
import { requireFolder } from '../../services/folderGuard';
import type { ShownListing } from '../../services/fileWatcher';
import {
  baseName,
  existingNameMessage,
  firstFreePath,
  invalidNameReason,
  isSameOrInside,
  joinPath,
  parentPath,
  projectForPath,
} from '../../services/workspacePaths';
import { toTreeNode } from '../../services/treeNode';
import type { FileNode } from '../../types/fileTree';
import { ConfirmDialog, ContextMenu, Icon } from '../shared';
import { nodeMenuItems, projectMenuItems } from './explorerMenus';
import { toExplorerNode, type ClipboardEntry, type ExplorerNode } from './explorerNodes';
import { FileTreeRows, type RenameState, type TreeView } from './FileTreeRows';
import { ProjectRoot } from './ProjectRoot';
import { assembleShownTree, findNode, namesBelow, shownFolders } from './shownTree';
import { changedFolders, patchLevels } from './treePatch';

type Outcome = Promise<boolean | void> | boolean | void;

export interface ExplorerPanelProps {
  projects: ProjectEntry[];
  activeProjectPath: string | null;
  refreshKey: number;
  // The paths a watcher found changed since the last key, or null when anything may have.
  refreshChanges?: readonly string[] | null;
  onFileSelect?: (path: string) => unknown;
  onOpenFolder?: () => unknown;
  onCreateProject?: () => unknown;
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

interface NodeMenu {
  x: number;
  y: number;
  node: ExplorerNode | null;
  projectPath: string;
}

interface ProjectMenu {
  x: number;
  y: number;
  projectPath: string;
}

interface PendingDeletion {
  path: string;
  type: 'folder';
}

const TREE_DEPTH = 10;

// The shell's listing as the panel's nodes (converted as they are first read).
const toNodes = (raw: FileNode[]) => raw.map((node) => toExplorerNode(toTreeNode(node)));

// A folder below the project: one that cannot be read shows as empty (the failure is logged).
const listBelow = (folder: string, maxDepth: number) =>
  fileService.readDirectoryTree(folder, maxDepth).catch((): FileNode[] => []);

const errorText = (error: unknown) => (error instanceof Error ? error.message : String(error));

export function ExplorerPanel(props: ExplorerPanelProps) {
  const { projects, activeProjectPath, refreshKey } = props;
  const [trees, setTrees] = useState<Record<string, ExplorerNode[]>>({});
  const [expandedProjects, setExpandedProjects] = useState<string[]>([]);
  const [loadingProjects, setLoadingProjects] = useState<ReadonlySet<string>>(new Set());
  const [expandedFolders, setExpandedFolders] = useState<ReadonlySet<string>>(new Set());
  const [nodeMenu, setNodeMenu] = useState<NodeMenu | null>(null);
  const [projectMenu, setProjectMenu] = useState<ProjectMenu | null>(null);
  const [clipboard, setClipboard] = useState<ClipboardEntry | null>(null);
  const [renaming, setRenaming] = useState<RenameState | null>(null);
  const [pendingDeletion, setPendingDeletion] = useState<PendingDeletion | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  // Why a project's own folder could not be listed (deleted, no permission), by project.
  const [treeErrors, setTreeErrors] = useState<Record<string, string>>({});

  // Current values for steps that run after awaits.
  const propsRef = useRef(props);
  propsRef.current = props;
  const expandedRef = useRef(expandedProjects);
  expandedRef.current = expandedProjects;
  const renamingRef = useRef(renaming);
  renamingRef.current = renaming;
  const committing = useRef(false);
  const alive = useRef(true);
  useEffect(() => {
    alive.current = true;
    return () => {
      alive.current = false;
    };
  }, []);

  // Full listings stored per project, so that a quick one arriving later never replaces one.
  const fullLoads = useRef(new Map<string, number>());
  const expandedFoldersRef = useRef(expandedFolders);
  expandedFoldersRef.current = expandedFolders;
  const treesRef = useRef(trees);
  treesRef.current = trees;
  const loadingRef = useRef(loadingProjects);
  loadingRef.current = loadingProjects;

  // What is on screen first: the project's own folder and its expanded folders, one level
  // each, while the whole listing (many thousands of entries) is still on its way.
  const showQuickly = useCallback(async (projectPath: string) => {
    const loadsBefore = fullLoads.current.get(projectPath) ?? 0;
    const folders = shownFolders(projectPath, expandedFoldersRef.current, TREE_DEPTH);
    // A project folder that cannot be read is left to the whole listing, which says why.
    let raw: FileNode[][];
    try {
      raw = await Promise.all(
        folders.map((folder, i) =>
          i === 0 ? fileService.readDirectoryTree(folder, 0) : listBelow(folder, 0),
        ),
      );
    } catch {
      return;
    }
    if (!alive.current || (fullLoads.current.get(projectPath) ?? 0) !== loadsBefore) return;
    if (!propsRef.current.projects.some((p) => p.id === projectPath)) return;
    const nodes = assembleShownTree(folders, raw.map(toNodes));
    setTrees((all) => ({ ...all, [projectPath]: nodes }));
    fileService.noteShownTree(
      projectPath,
      folders.map((folder, i) => ({ folder, entries: raw[i] })),
    );
  }, []);

  const loadTree = useCallback(
    async (projectPath: string) => {
      setLoadingProjects((set) => new Set(set).add(projectPath));
      const full = fileService.readDirectoryTree(projectPath, TREE_DEPTH);
      void showQuickly(projectPath);
      let raw: FileNode[] = [];
      let error: string | null = null;
      try {
        raw = await full;
      } catch (failure) {
        console.error('[ExplorerPanel] 加载项目树失败:', failure);
        error = errorText(failure);
      }
      if (!alive.current) return;
      fullLoads.current.set(projectPath, (fullLoads.current.get(projectPath) ?? 0) + 1);
      // A project closed while its tree was read keeps no tree.
      if (propsRef.current.projects.some((p) => p.id === projectPath)) {
        const nodes = toNodes(raw);
        // An unreadable project shows why, in place of its tree, and no tree.
        setTrees(({ [projectPath]: _old, ...rest }) =>
          error === null ? { ...rest, [projectPath]: nodes } : rest,
        );
        setTreeErrors(({ [projectPath]: _old, ...rest }) =>
          error === null ? rest : { ...rest, [projectPath]: error },
        );
        fileService.noteShownTree(projectPath, [{ folder: projectPath, entries: raw }]);
      }
      setLoadingProjects((set) => {
        const next = new Set(set);
        next.delete(projectPath);
        return next;
      });
    },
    [showQuickly],
  );

  // A folder opened while only the shown folders are listed: its own level, at once.
  const listOpenedFolder = useCallback(async (projectPath: string, folder: string) => {
    const loadsBefore = fullLoads.current.get(projectPath) ?? 0;
    const raw = await listBelow(folder, 0);
    if (!alive.current || (fullLoads.current.get(projectPath) ?? 0) !== loadsBefore) return;
    const children = toNodes(raw);
    setTrees((all) => {
      const nodes = all[projectPath];
      const node = nodes && findNode(nodes, folder);
      if (!node || node.children) return all;
      node.children = children;
      return { ...all, [projectPath]: [...nodes] };
    });
    fileService.noteShownTree(projectPath, [{ folder, entries: raw }]);
  }, []);

  // What a watcher found changed: only the folders holding the changes are listed again, and
  // the subtrees of new folders; the rest of the tree stays as it is. A tree still being read,
  // or too many changes, take the whole listing.
  const patchTree = useCallback(
    async (projectPath: string, changed: readonly string[]) => {
      const folders = changedFolders(projectPath, changed, TREE_DEPTH);
      if (!folders || loadingRef.current.has(projectPath) || !treesRef.current[projectPath]) {
        return loadTree(projectPath);
      }
      const loadsBefore = fullLoads.current.get(projectPath) ?? 0;
      const unchanged = () =>
        alive.current && (fullLoads.current.get(projectPath) ?? 0) === loadsBefore;
      // The project's own folder gone or unreadable: the whole listing shows why.
      let raw: FileNode[][];
      try {
        raw = await Promise.all(
          folders.map((folder) =>
            folder === projectPath
              ? fileService.readDirectoryTree(folder, 0)
              : listBelow(folder, 0),
          ),
        );
      } catch {
        return loadTree(projectPath);
      }
      const base = treesRef.current[projectPath];
      if (!unchanged() || !base) return;
      const listings = raw.map(toNodes);
      const { root, added } = patchLevels(base, projectPath, folders, listings);
      const replace = (from: ExplorerNode[], to: ExplorerNode[], shown: ShownListing[]) => {
        treesRef.current = { ...treesRef.current, [projectPath]: to };
        setTrees((all) => (all[projectPath] === from ? { ...all, [projectPath]: to } : all));
        fileService.noteShownTree(projectPath, shown);
      };
      replace(
        base,
        root,
        folders.map((folder, i) => ({ folder, entries: raw[i] })),
      );
      const deep = added.filter((node) => namesBelow(node.path, projectPath) <= TREE_DEPTH);
      if (deep.length === 0) return;
      const rawSubtrees = await Promise.all(
        deep.map((node) => listBelow(node.path, TREE_DEPTH - namesBelow(node.path, projectPath))),
      );
      const current = treesRef.current[projectPath];
      if (!unchanged() || current !== root) return;
      deep.forEach((node, i) => (node.children = toNodes(rawSubtrees[i])));
      replace(
        root,
        [...root],
        deep.map((node, i) => ({ folder: node.path, entries: rawSubtrees[i] })),
      );
    },
    [loadTree],
  );

  // After a change at `paths`: the innermost expanded project holding each lists the places
  // that changed; an expanded project that lies inside one (a deleted or moved folder can hold
  // one) is read again whole.
  const reloadTreesAround = useCallback(
    async (...paths: string[]) => {
      const holders = new Map<string, string[]>();
      const inside = new Set<string>();
      for (const path of paths) {
        const holder = projectForPath(path, expandedRef.current);
        if (holder && holder !== path) holders.set(holder, [...(holders.get(holder) ?? []), path]);
        for (const project of expandedRef.current) {
          if (isSameOrInside(project, path)) inside.add(project);
        }
      }
      for (const project of inside) holders.delete(project);
      await Promise.all([
        ...[...holders].map(([project, changed]) => patchTree(project, changed)),
        ...[...inside].map(loadTree),
      ]);
    },
    [loadTree, patchTree],
  );

  // The refresh key asks for the active project's tree, if it is shown.
  const seenKey = useRef(refreshKey);
  useEffect(() => {
    if (refreshKey === seenKey.current) return;
    seenKey.current = refreshKey;
    if (activeProjectPath && expandedRef.current.includes(activeProjectPath)) {
      const changed = propsRef.current.refreshChanges;
      void (changed ? patchTree(activeProjectPath, changed) : loadTree(activeProjectPath));
    }
  }, [refreshKey, activeProjectPath, loadTree, patchTree]);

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

  const collapseProject = (path: string) =>
    setExpandedProjects((list) => list.filter((p) => p !== path));

  const onHeaderClick = (projectPath: string) =>
    run(async () => {
      if (expandedRef.current.includes(projectPath)) {
        collapseProject(projectPath);
        return;
      }
      if (!trees[projectPath] && !loadingProjects.has(projectPath)) void loadTree(projectPath);
      const activated = await propsRef.current.onSetActiveProject?.(projectPath);
      if (activated === false) return;
      setExpandedProjects((list) => (list.includes(projectPath) ? list : [...list, projectPath]));
    });

  const onRefresh = (projectPath: string) =>
    run(async () => {
      await loadTree(projectPath);
      propsRef.current.onRefreshProject?.(projectPath);
    });

  const onReveal = (projectPath: string) => {
    opener.revealItemInDir(projectPath).catch((error: unknown) => {
      console.error('[ExplorerPanel] 打开资源管理器失败:', error);
      setFailure(errorText(error));
    });
  };

  const onCloseProject = (projectPath: string) =>
    run(async () => {
      const removed = await propsRef.current.onRemoveProject?.(projectPath);
      if (removed === false) return;
      setTrees(({ [projectPath]: _dropped, ...rest }) => rest);
      setTreeErrors(({ [projectPath]: _dropped, ...rest }) => rest);
      collapseProject(projectPath);
    });

  const expandFolder = (path: string) => setExpandedFolders((set) => new Set(set).add(path));

  const toggleFolder = (path: string) =>
    setExpandedFolders((set) => {
      const next = new Set(set);
      if (!next.delete(path)) next.add(path);
      return next;
    });

  // A new file in `folder`, then its name is edited in place.
  const createFileIn = async (folder: string, projectPath: string) => {
    await requireFolder(folder);
    const path = await firstFreePath(folder, 'untitled', (p) => fileService.pathExists(p));
    await fileService.createFile(path);
    if (folder !== projectPath) expandFolder(folder);
    await patchTree(projectPath, [path]);
    setRenaming({ path, text: baseName(path), isNew: true, error: null });
  };

  const paste = async (entry: ClipboardEntry, target: string, projectPath: string) => {
    if (isSameOrInside(target, entry.path)) return;
    // Cutting into the folder the item is already in moves nothing.
    if (entry.operation === 'cut' && parentPath(entry.path) === target) {
      setClipboard(null);
      return;
    }
    await requireFolder(target);
    const destination = await firstFreePath(
      target,
      entry.name,
      (p) => fileService.pathExists(p),
      entry.type === 'folder',
    );
    if (entry.operation === 'copy') {
      await propsRef.current.onCopy?.(entry.path, destination);
    } else {
      await propsRef.current.onMove?.(entry.path, destination);
      setClipboard(null);
    }
    if (target !== projectPath) expandFolder(target);
    await patchTree(projectPath, [destination]);
    if (entry.operation === 'cut') await reloadTreesAround(entry.path);
  };

  const onNodeMenuItem = (id: string) => {
    const menu = nodeMenu;
    if (!menu) return;
    const { node, projectPath } = menu;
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
          await propsRef.current.onDelete?.(node.path, 'file');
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
          await propsRef.current.onNewFolder?.(projectPath);
          return;
        case 'new-folder-in': {
          if (!node) return;
          await requireFolder(node.path);
          const path = await firstFreePath(
            node.path,
            'new-folder',
            (p) => fileService.pathExists(p),
            true,
          );
          await fileService.createDirectory(path);
          expandFolder(node.path);
          await patchTree(projectPath, [path]);
          return;
        }
      }
    });
  };

  const onProjectMenuItem = (id: string) => {
    const projectPath = projectMenu?.projectPath;
    if (!projectPath) return;
    switch (id) {
      case 'new-file':
        run(async () => propsRef.current.onNewFile?.(projectPath));
        return;
      case 'new-folder':
        run(async () => propsRef.current.onNewFolder?.(projectPath));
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

  const commitRename = () => {
    const state = renamingRef.current;
    if (!state || committing.current) return;
    committing.current = true;
    const text = state.text.trim();
    const oldName = baseName(state.path);
    const select = (path: string) => propsRef.current.onFileSelect?.(path);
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
      await propsRef.current.onRename?.(state.path, newPath);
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
      const deleted = await propsRef.current.onDelete?.(pending.path, 'folder');
      setPendingDeletion(null);
      if (deleted === false) return;
      await reloadTreesAround(pending.path);
    });
  };

  const openNodeMenu = (e: MouseEvent, node: ExplorerNode | null, projectPath: string) => {
    e.preventDefault();
    e.stopPropagation();
    setProjectMenu(null);
    setNodeMenu({ x: e.clientX, y: e.clientY, node, projectPath });
  };

  const viewFor = (projectPath: string): TreeView => ({
    projectPath,
    expandedFolders,
    cutPath: clipboard?.operation === 'cut' ? clipboard.path : null,
    renaming,
    onRowClick: (node) => {
      if (node.type !== 'folder') {
        void propsRef.current.onFileSelect?.(node.path);
        return;
      }
      const opening = !expandedFolders.has(node.path);
      toggleFolder(node.path);
      if (opening && !node.children && loadingProjects.has(projectPath)) {
        void listOpenedFolder(projectPath, node.path);
      }
    },
    onRowMenu: openNodeMenu,
    onRenameChange: (text) =>
      setRenaming((current) => (current ? { ...current, text, error: null } : current)),
    onRenameCommit: commitRename,
    onRenameCancel: endRenaming,
  });

  return (
    <div className="explorer-panel">
      <div className="panel-header">
        <span className="panel-title">项目管理</span>
        <div className="panel-actions">
          <button
            type="button"
            className="panel-action"
            title="打开文件夹"
            onClick={() => void props.onOpenFolder?.()}
          >
            <Icon name="folder-add" size={16} />
          </button>
          <button
            type="button"
            className="panel-action"
            title="新建项目"
            onClick={() => void props.onCreateProject?.()}
          >
            <Icon name="add" size={16} />
          </button>
        </div>
      </div>
      {failure && (
        <div className="explorer-error" role="alert">
          <span className="explorer-error-text">{failure}</span>
          <button
            type="button"
            className="explorer-error-close"
            title="关闭"
            onClick={() => setFailure(null)}
          >
            <Icon name="close" size={12} />
          </button>
        </div>
      )}
      <div className="projects-list">
        {projects.map((project) => {
          const tree = trees[project.id];
          return (
            <ProjectRoot
              key={project.id}
              project={project}
              active={project.id === activeProjectPath}
              expanded={expandedProjects.includes(project.id)}
              loading={loadingProjects.has(project.id) && !tree}
              busy={loadingProjects.has(project.id)}
              isEmpty={!tree || tree.length === 0}
              error={treeErrors[project.id] ?? null}
              onHeaderClick={() => onHeaderClick(project.id)}
              onHeaderMenu={(e) => {
                e.preventDefault();
                e.stopPropagation();
                setNodeMenu(null);
                setProjectMenu({ x: e.clientX, y: e.clientY, projectPath: project.id });
              }}
              onTreeMenu={(e) => openNodeMenu(e, null, project.id)}
              onRefresh={() => onRefresh(project.id)}
              onReveal={() => onReveal(project.id)}
              onClose={() => onCloseProject(project.id)}
            >
              {tree && <FileTreeRows nodes={tree} level={0} view={viewFor(project.id)} />}
            </ProjectRoot>
          );
        })}
      </div>
      {nodeMenu && (
        <ContextMenu
          x={nodeMenu.x}
          y={nodeMenu.y}
          items={nodeMenuItems(nodeMenu.node, clipboard !== null)}
          onItemClick={onNodeMenuItem}
          onClose={() => setNodeMenu(null)}
        />
      )}
      {projectMenu && (
        <ContextMenu
          x={projectMenu.x}
          y={projectMenu.y}
          items={projectMenuItems()}
          onItemClick={onProjectMenuItem}
          onClose={() => setProjectMenu(null)}
        />
      )}
      {pendingDeletion && (
        <ConfirmDialog
          title="确认删除"
          message="确定要删除此文件夹及其所有内容吗？此操作不可撤销。"
          confirmLabel="删除"
          cancelLabel="取消"
          danger
          onConfirm={confirmDeletion}
          onCancel={() => setPendingDeletion(null)}
        />
      )}
    </div>
  );
}
