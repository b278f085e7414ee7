import { invoke } from '../../platform';
import { fileService } from '../../services/fileService';
import { isAbsolutePath } from './entryLists';

interface Switchable {
  path: string;
  enabled: boolean;
  source: 'discovered' | 'manual';
}

// A marker is written only into an existing folder named by an absolute path; a manual entry
// without one (empty or relative, which would land in the shell's own folder) flips its flag
// in the settings only. Discovered entries always ask the shell, which refuses what is no folder.
async function writesMarker(entry: Switchable): Promise<boolean> {
  if (entry.source !== 'manual') return true;
  if (!isAbsolutePath(entry.path)) return false;
  return fileService.pathExists(entry.path);
}

export async function switchEntry(
  entry: Switchable,
  command: 'toggle_skill' | 'toggle_agent',
): Promise<boolean> {
  const enabled = !entry.enabled;
  if (await writesMarker(entry)) {
    const key = command === 'toggle_skill' ? 'skillPath' : 'agentPath';
    await invoke(command, { [key]: entry.path, enabled });
  }
  return enabled;
}
