import {
  useCallback,
  useEffect,
  useRef,
  useState,
  type Dispatch,
  type RefObject,
  type SetStateAction,
} from 'react';
import { homeDir, documentDir } from '../platform/path';
import { setWorkspacePath } from '../services/chatSocket';
import { fileService } from '../services/fileService';
import { settingsService } from '../services/settingsService';
import { baseName, firstFreePath, isInsideGitFolder, joinPath } from '../services/workspacePaths';
import {
  clearLastActiveProject,
  deleteProject,
  getLastActiveProject,
  getLastSession,
  listProjects,
  putProject,
  setLastActiveProject,
  setLastFolder,
} from '../store';
import type { EditorFile } from '../types/editor';
import type { AppSettings } from '../types/settings';

export interface ProjectEntry {
  id: string;
  name: string;
  sortOrder: number;
}

export interface UseProjectsOptions {
  setOpenFiles: Dispatch<SetStateAction<EditorFile[]>>;
  setActiveFilePath: (path: string | null) => void;
  setActiveActivity: (activity: string) => void;
  setSettings: Dispatch<SetStateAction<AppSettings>>;
  backendPortRef: RefObject<number | null>;
  setCurrentSessionId: (sessionId: string) => void;
  restoreLastSession: (projectPath: string) => unknown;
  // Asked before the editor's open files are closed: resolves true once nothing unsaved is in
  // the way (saved, discarded or nothing modified), false when the user keeps things as they are.
  settleUnsavedEdits?: () => Promise<boolean>;
}

const REFRESH_DELAY_MS = 300;
const NEW_PROJECT_NAME = '未命名项目';

const nothingUnsaved = async () => true;

// The documents folder of the desktop, else ~/Documents (also when it is the home folder
// itself, which marks it as switched off).
async function documentsFolder(): Promise<string> {
  const home = await homeDir();
  try {
    const documents = await documentDir();
    if (documents && documents !== home) return documents;
  } catch {
    // no documents folder configured
  }
  return joinPath(home, 'Documents');
}

// Entries of `found` whose path the settings do not hold yet.
function newEntries<T extends { path: string }>(known: T[], found: T[]): T[] {
  const paths = new Set(known.map((entry) => entry.path));
  return found.filter((entry) => !paths.has(entry.path));
}

export function useProjects({
  setOpenFiles,
  setActiveFilePath,
  setActiveActivity,
  setSettings,
  setCurrentSessionId,
  restoreLastSession,
  settleUnsavedEdits = nothingUnsaved,
}: UseProjectsOptions) {
  const [activeProjectPath, setActivePathState] = useState<string | null>(null);
  const [projectRefreshKey, setProjectRefreshKey] = useState(0);
  const [projectRefreshChanges, setProjectRefreshChanges] = useState<readonly string[] | null>(
    null,
  );
  // What the pending refresh is for: the paths watchers reported, or 'all'.
  const pendingChanges = useRef<string[] | 'all'>([]);
  const [projects, setProjectsState] = useState<ProjectEntry[]>([]);
  // Mirrors of the state for handlers that run back to back before a render.
  const activeRef = useRef<string | null>(null);
  const projectsRef = useRef<ProjectEntry[]>([]);
  const refreshTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const started = useRef(false);

  const setActiveProjectPath = useCallback((path: string | null) => {
    activeRef.current = path;
    setActivePathState(path);
  }, []);

  const updateProjects = useCallback((change: (list: ProjectEntry[]) => ProjectEntry[]) => {
    projectsRef.current = change(projectsRef.current);
    setProjectsState(projectsRef.current);
  }, []);

  const addProject = useCallback(
    async (path: string, name: string) => {
      const entry = { id: path, name, sortOrder: projectsRef.current.length };
      await putProject({ ...entry, addedAt: new Date().toISOString() });
      updateProjects((list) => [...list, entry]);
    },
    [updateProjects],
  );

  const closeOpenFiles = useCallback(() => {
    setOpenFiles([]);
    setActiveFilePath(null);
  }, [setOpenFiles, setActiveFilePath]);

  useEffect(() => {
    if (started.current) return;
    started.current = true;
    void (async () => {
      try {
        const stored = (await listProjects()).map(({ id, name, sortOrder }) => ({
          id,
          name,
          sortOrder,
        }));
        // Projects added while the store was read stay after the stored ones.
        updateProjects((list) => [
          ...stored,
          ...list.filter((p) => !stored.some((s) => s.id === p.id)),
        ]);
        const last = await getLastActiveProject();
        if (!last) {
          await fileService.writeLog('No last active project to restore');
          return;
        }
        // Only a project still in the list whose folder is still there comes back.
        const listed = stored.some((p) => p.id === last);
        if (!listed || !(await fileService.pathExists(last).catch(() => false))) {
          await fileService.writeLog('Last active project is no longer available: ' + last);
          return;
        }
        if (activeRef.current !== null) return;
        await fileService.writeLog('Restoring active project: ' + last);
        setActiveProjectPath(last);
        setWorkspacePath(last);
        setActiveActivity('explorer');
        await restoreLastSession(last);
      } catch (error) {
        console.warn('[App] 恢复活跃项目失败:', error);
      }
    })();
  }, [restoreLastSession, setActiveActivity, setActiveProjectPath, updateProjects]);

  useEffect(
    () => () => {
      if (refreshTimer.current) clearTimeout(refreshTimer.current);
    },
    [],
  );

  // Any number of calls within the delay make one reload. A watcher hands over the changed
  // paths: changes inside .git alone (every git command makes some) reload nothing.
  // The reload learns which paths changed when only watchers asked for it, so it can list
  // those places alone.
  const refreshFileTree = useCallback((changed?: string | string[]) => {
    const paths = Array.isArray(changed) && changed.length > 0 ? changed : null;
    if (paths && paths.every(isInsideGitFolder)) return;
    const pending = pendingChanges.current;
    pendingChanges.current =
      paths && pending !== 'all'
        ? [...pending, ...paths.filter((path) => !isInsideGitFolder(path))]
        : 'all';
    if (refreshTimer.current) clearTimeout(refreshTimer.current);
    refreshTimer.current = setTimeout(() => {
      refreshTimer.current = null;
      const reported = pendingChanges.current;
      pendingChanges.current = [];
      setProjectRefreshChanges(reported === 'all' ? null : reported);
      setProjectRefreshKey((key) => key + 1);
    }, REFRESH_DELAY_MS);
  }, []);

  const openFolderByPath = useCallback(
    async (path: string): Promise<boolean> => {
      try {
        // Opening the active project again keeps its open files.
        const switching = path !== activeRef.current;
        if (switching && !(await settleUnsavedEdits())) return false;
        await fileService.initWorkspaceConfig(path);
        const info = await fileService.getWorkspaceInfo(path);
        if (!projectsRef.current.some((p) => p.id === path)) await addProject(path, info.name);
        setActiveProjectPath(path);
        setWorkspacePath(path);
        await setLastFolder(path);
        await setLastActiveProject(path);
        if (switching) closeOpenFiles();
        setActiveActivity('explorer');

        const skills = [
          ...(await settingsService.scanSkillsDir(path)),
          ...(await settingsService.scanThirdPartySkills(path)),
        ];
        const agents = await settingsService.scanAgentsDir(path);
        setSettings((current) => {
          const addedSkills = newEntries(current.skills, skills);
          const addedAgents = newEntries(current.agents, agents);
          if (addedSkills.length === 0 && addedAgents.length === 0) return current;
          return {
            ...current,
            skills: [...current.skills, ...addedSkills],
            agents: [...current.agents, ...addedAgents],
          };
        });

        const sessionId = await getLastSession(path);
        if (sessionId) setCurrentSessionId(sessionId);
        return true;
      } catch (error) {
        console.error('[App] 打开文件夹失败:', error);
        return false;
      }
    },
    [
      addProject,
      closeOpenFiles,
      setActiveActivity,
      setActiveProjectPath,
      setCurrentSessionId,
      setSettings,
      settleUnsavedEdits,
    ],
  );

  // Resolves false when the user kept the unsaved edits and so the active project.
  const handleSetActiveProject = useCallback(
    async (path: string): Promise<boolean> => {
      if (path === activeRef.current) return true;
      if (!(await settleUnsavedEdits())) return false;
      setActiveProjectPath(path);
      setWorkspacePath(path);
      await setLastActiveProject(path);
      closeOpenFiles();
      await fileService.initWorkspaceConfig(path);
      return true;
    },
    [closeOpenFiles, setActiveProjectPath, settleUnsavedEdits],
  );

  // The folder on disk stays. Resolves false when the user kept the project for its unsaved edits.
  const handleRemoveProject = useCallback(
    async (path: string): Promise<boolean> => {
      const wasActive = path === activeRef.current;
      if (wasActive && !(await settleUnsavedEdits())) return false;
      await deleteProject(path);
      updateProjects((list) => list.filter((p) => p.id !== path));
      if (wasActive) {
        setActiveProjectPath(null);
        setWorkspacePath(null);
        closeOpenFiles();
        await clearLastActiveProject();
      }
      return true;
    },
    [closeOpenFiles, setActiveProjectPath, settleUnsavedEdits, updateProjects],
  );

  const handleCreateProject = useCallback(async (): Promise<void> => {
    try {
      const base = joinPath(await documentsFolder(), 'WrenHaven');
      await fileService.createDirectory(base);
      const path = await firstFreePath(
        base,
        NEW_PROJECT_NAME,
        (p) => fileService.pathExists(p),
        true,
      );
      await fileService.createDirectory(path);
      await fileService.initWorkspaceConfig(path);
      await addProject(path, baseName(path));
      setActiveProjectPath(path);
      setWorkspacePath(path);
      await setLastActiveProject(path);
      setActiveActivity('explorer');
    } catch (error) {
      console.error('[App] 创建项目失败:', error);
    }
  }, [addProject, setActiveActivity, setActiveProjectPath]);

  const workspaceName = projects.find((p) => p.id === activeProjectPath)?.name ?? '';

  return {
    activeProjectPath,
    projectRefreshKey,
    projectRefreshChanges,
    projects,
    workspaceName,
    setActiveProjectPath,
    refreshFileTree,
    openFolderByPath,
    handleSetActiveProject,
    handleRemoveProject,
    handleCreateProject,
  };
}
