import type { SkillEntry, SkillGroup } from '../types/settings';
import { isSameOrInside } from './workspacePaths';

// The group of an entry stored without one: command files of other agents by their folder,
// user-level skills by the profile's skills folder, everything else is the project's.
export function skillGroupFor(
  skill: Pick<SkillEntry, 'path' | 'source'>,
  homeFolder: string,
): SkillGroup {
  const path = skill.path;
  if (path.includes('/.claude/commands/')) return 'claude';
  if (path.includes('/.codex/')) return 'codex';
  if (skill.source === 'manual') return 'project';
  if (isSameOrInside(path, homeFolder.replace(/\/+$/, '') + '/.wrenhaven/skills')) return 'global';
  return 'project';
}
