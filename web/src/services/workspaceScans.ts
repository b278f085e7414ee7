import type { AgentEntry, SkillEntry, SkillGroup } from '../types/settings';
import { fileService } from './fileService';

// Sub-folders of `folder` that hold `marker`, by folder name; the marker files are not read.
// A folder switched off holds ".disabled", as the shell's listings read it.
async function markedFolders(folder: string, marker: string) {
  if (!(await fileService.pathExists(folder))) return [];
  const found = [];
  for (const entry of await fileService.listDirectory(folder)) {
    if (entry.isDir && (await fileService.pathExists(entry.path + '/' + marker))) {
      const enabled = !(await fileService.pathExists(entry.path + '/.disabled'));
      found.push({ ...entry, enabled });
    }
  }
  return found;
}

export async function scanSkillsDir(workspacePath: string): Promise<SkillEntry[]> {
  try {
    const folders = await markedFolders(workspacePath + '/.wrenhaven/skills', 'SKILL.md');
    return folders.map((entry) => ({
      name: entry.name,
      description: '',
      path: entry.path,
      enabled: entry.enabled,
      source: 'discovered',
      group: 'project',
    }));
  } catch (error) {
    console.error('[settingsService] 扫描 skills 目录失败:', error);
    return [];
  }
}

export async function scanAgentsDir(workspacePath: string): Promise<AgentEntry[]> {
  try {
    const folders = await markedFolders(workspacePath + '/.wrenhaven/agents', 'AGENT.md');
    return folders.map((entry) => ({
      name: entry.name,
      description: '',
      path: entry.path,
      enabled: entry.enabled,
      source: 'discovered',
    }));
  } catch (error) {
    console.error('[settingsService] 扫描 agents 目录失败:', error);
    return [];
  }
}

const THIRD_PARTY_SOURCES: [string, SkillGroup][] = [
  ['.claude/commands', 'claude'],
  ['.codex', 'codex'],
];

// Command files of other coding agents: one skill per ".md" file, by file name.
export async function scanThirdPartySkills(workspacePath: string): Promise<SkillEntry[]> {
  const skills: SkillEntry[] = [];
  for (const [folder, group] of THIRD_PARTY_SOURCES) {
    try {
      const path = workspacePath + '/' + folder;
      if (!(await fileService.pathExists(path))) continue;
      for (const entry of await fileService.listDirectory(path)) {
        if (entry.isDir || !entry.name.endsWith('.md')) continue;
        skills.push({
          name: entry.name.slice(0, -'.md'.length),
          description: '',
          path: entry.path,
          enabled: true,
          source: 'discovered',
          group,
        });
      }
    } catch {
      // one unreadable source does not hide the other
    }
  }
  return skills;
}
