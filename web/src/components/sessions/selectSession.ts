import { setWorkspacePath } from '../../services/chatSocket';
import { UNLINKED_WORKSPACE } from '../../store/records';
import type { SessionEntry } from '../../hooks/useSessions';

export interface SelectSessionContext {
  sessions: SessionEntry[];
  activeProjectPath: string | null | undefined;
  setCurrentSessionId: (id: string) => void;
  setActiveProjectPath: (folder: string) => void;
}

// Opening a conversation of another project makes that project active, so the next request
// runs in its folder.
export function selectSession(id: string, context: SelectSessionContext): void {
  context.setCurrentSessionId(id);
  const folder = context.sessions.find((session) => session.id === id)?.workspacePath;
  if (!folder || folder === UNLINKED_WORKSPACE || folder === context.activeProjectPath) return;
  context.setActiveProjectPath(folder);
  setWorkspacePath(folder);
}
