import { isSameOrInside } from '../../services/workspacePaths';
import type { AgentEntry, AgentSkillInfo, SkillEntry } from '../../types/settings';

export function toSkillEntry(info: AgentSkillInfo): SkillEntry {
  return {
    name: info.name,
    description: info.description,
    path: info.path,
    enabled: info.enabled,
    source: 'discovered',
    group: 'global',
  };
}

export function toAgentEntry(info: AgentSkillInfo): AgentEntry {
  return {
    name: info.name,
    description: info.description,
    path: info.path,
    enabled: info.enabled,
    source: 'discovered',
  };
}

// A fresh listing of the user-level skills replaces the global entries only: the project's,
// the other agents' and the manual ones stay where they are.
export function mergeGlobalSkills(current: SkillEntry[], listed: SkillEntry[]): SkillEntry[] {
  const listedPaths = new Set(listed.map((s) => s.path));
  const kept = current.filter((s) => s.group !== 'global' && !listedPaths.has(s.path));
  return [...listed, ...kept];
}

// Agents carry no group: the user-level ones are those under the profile's agents folder.
export function mergeUserAgents(
  current: AgentEntry[],
  listed: AgentEntry[],
  userAgentsFolder: string,
): AgentEntry[] {
  const listedPaths = new Set(listed.map((a) => a.path));
  const isUserLevel = (a: AgentEntry) =>
    userAgentsFolder !== '' && isSameOrInside(a.path, userAgentsFolder);
  const kept = current.filter((a) => !isUserLevel(a) && !listedPaths.has(a.path));
  return [...listed, ...kept];
}

// A switch answered after a reload lands on the entry of that path in the list of now.
export function withEnabled<T extends { path: string; enabled: boolean }>(
  list: T[],
  path: string,
  enabled: boolean,
): T[] {
  return list.map((entry) => (entry.path === path ? { ...entry, enabled } : entry));
}

// The stored settings arrive after the panels may have listed the user's skills and agents:
// those listings stay instead of being wiped by the load.
export function keepListingsOverLoad(
  current: { skills: SkillEntry[]; agents: AgentEntry[] },
  initial: { skills: SkillEntry[]; agents: AgentEntry[] },
  stored: { skills: SkillEntry[]; agents: AgentEntry[] },
): { skills: SkillEntry[]; agents: AgentEntry[] } {
  const skills =
    current.skills === initial.skills
      ? stored.skills
      : mergeGlobalSkills(
          stored.skills,
          current.skills.filter((s) => s.group === 'global'),
        );
  const agents = current.agents === initial.agents ? stored.agents : current.agents;
  return { skills, agents };
}
