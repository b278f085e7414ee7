import { invoke } from '../platform/bridge';
import { homeDir } from '../platform/path';
import type { AgentSkillInfo } from '../types/settings';
import { fileService } from './fileService';
import { isNativeHost } from './host';

interface Switchable {
  path: string;
  enabled: boolean;
  source: 'discovered' | 'manual';
}

export type EntryKind = 'skill' | 'agent';

const isAbsolutePath = (path: string) => path.startsWith('/');

// A marker is written only into an existing folder named by an absolute path; a manual entry
// without one (empty or relative, which would land in the shell's own folder) flips its flag
// in the settings only. Discovered entries always ask the shell, which refuses what is no folder.
async function writesMarker(entry: Switchable): Promise<boolean> {
  if (entry.source !== 'manual') return true;
  if (!isAbsolutePath(entry.path)) return false;
  return fileService.pathExists(entry.path);
}

// The user's skills and agents as the shell lists them, and their on/off switch.
export const entryService = {
  async listSkills(): Promise<AgentSkillInfo[]> {
    return invoke('list_skills');
  },

  async listAgents(): Promise<AgentSkillInfo[]> {
    return invoke('list_agents');
  },

  // The folder of the user's own agents; empty outside the shell or without a home folder.
  async userAgentsFolder(): Promise<string> {
    if (!isNativeHost()) return '';
    try {
      return (await homeDir()).replace(/\/+$/, '') + '/.wrenhaven/agents';
    } catch {
      return '';
    }
  },

  // Turns the entry over and gives its new `enabled`; a refusal of the shell is passed on.
  async switchEntry(entry: Switchable, kind: EntryKind): Promise<boolean> {
    const enabled = !entry.enabled;
    if (await writesMarker(entry)) {
      if (kind === 'skill') await invoke('toggle_skill', { skillPath: entry.path, enabled });
      else await invoke('toggle_agent', { agentPath: entry.path, enabled });
    }
    return enabled;
  },
};
