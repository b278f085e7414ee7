import { UNLINKED_WORKSPACE } from '../../store/records';
import { baseName } from '../../services/workspacePaths';
import type { SessionEntry } from '../../hooks/useSessions';

export interface ProjectRef {
  id: string;
  name: string;
}

export interface ProjectGroup {
  folder: string;
  name: string;
  sessions: SessionEntry[];
}

export interface SessionGroups {
  projects: ProjectGroup[];
  unlinked: SessionEntry[];
}

// The open projects first, in their order, then every other folder a conversation names, in
// order of first appearance; conversations keep list order within their group.
export function groupSessions(projects: ProjectRef[], sessions: SessionEntry[]): SessionGroups {
  const byFolder = new Map<string, SessionEntry[]>();
  for (const session of sessions) {
    const folder = session.workspacePath || UNLINKED_WORKSPACE;
    const group = byFolder.get(folder);
    if (group) group.push(session);
    else byFolder.set(folder, [session]);
  }
  const groups: ProjectGroup[] = projects.map((project) => ({
    folder: project.id,
    name: project.name,
    sessions: byFolder.get(project.id) ?? [],
  }));
  const known = new Set(projects.map((project) => project.id));
  for (const [folder, list] of byFolder) {
    if (folder === UNLINKED_WORKSPACE || known.has(folder)) continue;
    groups.push({ folder, name: baseName(folder) || folder, sessions: list });
  }
  return { projects: groups, unlinked: byFolder.get(UNLINKED_WORKSPACE) ?? [] };
}
