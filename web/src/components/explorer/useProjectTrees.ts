import { useCallback, useEffect, useRef, useState } from 'react';
import { useLatest } from '../../hooks/useLatest';
import { useMounted } from '../../hooks/useMounted';
import type { ProjectEntry } from '../../hooks/useProjects';
import { fileService } from '../../services/fileService';
import { toTreeNode } from '../../services/treeNode';
import { isSameOrInside, namesBelow, projectForPath } from '../../services/workspacePaths';
import type { FileNode } from '../../types/fileTree';
import { toExplorerNode, type ExplorerNode } from './explorerNodes';
import { assembleShownTree, findNode, shownFolders } from './shownTree';
import { changedFolders, patchLevels } from './treePatch';

const TREE_DEPTH = 10;

// The shell's listing as the panel's nodes (converted as they are first read).
const toNodes = (raw: FileNode[]) => raw.map((node) => toExplorerNode(toTreeNode(node)));

// A folder below the project: one that cannot be read shows as empty (the failure is logged).
const listBelow = (folder: string, maxDepth: number) =>
  fileService.readDirectoryTree(folder, maxDepth).catch((): FileNode[] => []);

// One level of each folder; the project's own folder rejects when it cannot be read, so that
// the whole listing can say why.
const listLevels = (projectPath: string, folders: string[]) =>
  Promise.all(
    folders.map((folder) =>
      folder === projectPath ? fileService.readDirectoryTree(folder, 0) : listBelow(folder, 0),
    ),
  );

// The watcher compares its snapshot with what the tree shows: each folder with its listing.
const noteShown = (projectPath: string, folders: string[], listings: FileNode[][]) =>
  fileService.noteShownTree(
    projectPath,
    folders.map((folder, i) => ({ folder, entries: listings[i] })),
  );

export const errorText = (error: unknown) =>
  error instanceof Error ? error.message : String(error);

export interface ProjectTreesProps {
  projects: ProjectEntry[];
  activeProjectPath: string | null;
  refreshKey: number;
  // The paths a watcher found changed since the last key, or null when anything may have.
  refreshChanges?: readonly string[] | null;
}

// The panel's project trees: which projects and folders are expanded, their listings, and
// how a change on disk reaches them.
export function useProjectTrees(props: ProjectTreesProps) {
  const { activeProjectPath, refreshKey } = props;
  const [trees, setTrees] = useState<Record<string, ExplorerNode[]>>({});
  const [expandedProjects, setExpandedProjects] = useState<string[]>([]);
  const [loadingProjects, setLoadingProjects] = useState<ReadonlySet<string>>(new Set());
  const [expandedFolders, setExpandedFolders] = useState<ReadonlySet<string>>(new Set());
  // Why a project's own folder could not be listed (deleted, no permission), by project.
  const [treeErrors, setTreeErrors] = useState<Record<string, string>>({});

  // Current values for steps that run after awaits.
  const propsRef = useLatest(props);
  const expandedRef = useLatest(expandedProjects);
  const expandedFoldersRef = useLatest(expandedFolders);
  const treesRef = useLatest(trees);
  const loadingRef = useLatest(loadingProjects);
  const alive = useMounted();
  const isOpen = (projectPath: string) =>
    propsRef.current.projects.some((p) => p.id === projectPath);

  // Full listings stored per project, so that a quick one arriving later never replaces one.
  const fullLoads = useRef(new Map<string, number>());
  const loadsOf = (projectPath: string) => fullLoads.current.get(projectPath) ?? 0;

  // What is on screen first: the project's own folder and its expanded folders, one level
  // each, while the whole listing (many thousands of entries) is still on its way.
  const showQuickly = useCallback(async (projectPath: string) => {
    const loadsBefore = loadsOf(projectPath);
    const folders = shownFolders(projectPath, expandedFoldersRef.current, TREE_DEPTH);
    // A project folder that cannot be read is left to the whole listing, which says why.
    let raw: FileNode[][];
    try {
      raw = await listLevels(projectPath, folders);
    } catch {
      return;
    }
    if (!alive.current || loadsOf(projectPath) !== loadsBefore) return;
    if (!isOpen(projectPath)) return;
    const nodes = assembleShownTree(folders, raw.map(toNodes));
    setTrees((all) => ({ ...all, [projectPath]: nodes }));
    noteShown(projectPath, folders, raw);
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
      fullLoads.current.set(projectPath, loadsOf(projectPath) + 1);
      // A project closed while its tree was read keeps no tree.
      if (isOpen(projectPath)) {
        const nodes = toNodes(raw);
        // An unreadable project shows why, in place of its tree, and no tree.
        setTrees(({ [projectPath]: _old, ...rest }) =>
          error === null ? { ...rest, [projectPath]: nodes } : rest,
        );
        setTreeErrors(({ [projectPath]: _old, ...rest }) =>
          error === null ? rest : { ...rest, [projectPath]: error },
        );
        noteShown(projectPath, [projectPath], [raw]);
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
    const loadsBefore = loadsOf(projectPath);
    const raw = await listBelow(folder, 0);
    if (!alive.current || loadsOf(projectPath) !== loadsBefore) return;
    const children = toNodes(raw);
    setTrees((all) => {
      const nodes = all[projectPath];
      const node = nodes && findNode(nodes, folder);
      if (!node || node.children) return all;
      node.children = children;
      return { ...all, [projectPath]: [...nodes] };
    });
    noteShown(projectPath, [folder], [raw]);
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
      const loadsBefore = loadsOf(projectPath);
      const unchanged = () => alive.current && loadsOf(projectPath) === loadsBefore;
      // The project's own folder gone or unreadable: the whole listing shows why.
      let raw: FileNode[][];
      try {
        raw = await listLevels(projectPath, folders);
      } catch {
        return loadTree(projectPath);
      }
      const base = treesRef.current[projectPath];
      if (!unchanged() || !base) return;
      const { root, added } = patchLevels(base, projectPath, folders, raw.map(toNodes));
      const replace = (from: ExplorerNode[], to: ExplorerNode[]) => {
        treesRef.current = { ...treesRef.current, [projectPath]: to };
        setTrees((all) => (all[projectPath] === from ? { ...all, [projectPath]: to } : all));
      };
      replace(base, root);
      noteShown(projectPath, folders, raw);
      const deep = added.filter((node) => namesBelow(node.path, projectPath) <= TREE_DEPTH);
      if (deep.length === 0) return;
      const rawSubtrees = await Promise.all(
        deep.map((node) => listBelow(node.path, TREE_DEPTH - namesBelow(node.path, projectPath))),
      );
      const current = treesRef.current[projectPath];
      if (!unchanged() || current !== root) return;
      deep.forEach((node, i) => (node.children = toNodes(rawSubtrees[i])));
      replace(root, [...root]);
      noteShown(
        projectPath,
        deep.map((node) => node.path),
        rawSubtrees,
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

  const isExpanded = (projectPath: string) => expandedRef.current.includes(projectPath);
  const expandProject = (projectPath: string) =>
    setExpandedProjects((list) => (list.includes(projectPath) ? list : [...list, projectPath]));
  const collapseProject = (projectPath: string) =>
    setExpandedProjects((list) => list.filter((p) => p !== projectPath));
  // A closed project keeps neither its tree nor its error.
  const dropProject = (projectPath: string) => {
    setTrees(({ [projectPath]: _dropped, ...rest }) => rest);
    setTreeErrors(({ [projectPath]: _dropped, ...rest }) => rest);
    collapseProject(projectPath);
  };
  // Loaded when it has no tree and none is on its way.
  const ensureTree = (projectPath: string) => {
    if (!trees[projectPath] && !loadingProjects.has(projectPath)) void loadTree(projectPath);
  };

  const expandFolder = (path: string) => setExpandedFolders((set) => new Set(set).add(path));
  const toggleFolder = (path: string) =>
    setExpandedFolders((set) => {
      const next = new Set(set);
      if (!next.delete(path)) next.add(path);
      return next;
    });

  return {
    trees,
    treeErrors,
    expandedProjects,
    loadingProjects,
    expandedFolders,
    loadTree,
    patchTree,
    reloadTreesAround,
    listOpenedFolder,
    isExpanded,
    expandProject,
    collapseProject,
    dropProject,
    ensureTree,
    expandFolder,
    toggleFolder,
  };
}

export type ProjectTrees = ReturnType<typeof useProjectTrees>;
