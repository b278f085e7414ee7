import type { IconName } from '../shared';
import type { SkillEntry, SkillGroup } from '../../types/settings';

export const SKILL_GROUP_ORDER: SkillGroup[] = ['global', 'project', 'claude', 'codex'];

export const SKILL_GROUPS: Record<
  SkillGroup,
  { label: string; icon: IconName; kind: 'folder' | 'file' }
> = {
  global: { label: '全局', icon: 'folder-root', kind: 'folder' },
  project: { label: '项目', icon: 'folder', kind: 'folder' },
  claude: { label: 'Claude', icon: 'bot', kind: 'file' },
  codex: { label: 'Codex', icon: 'code', kind: 'file' },
};

export interface GroupedSkill {
  skill: SkillEntry;
  // Position in the whole list: the switch identifies its entry by it.
  index: number;
}

// Groups in their fixed order, each with its entries in list order; empty groups are left out.
export function groupSkills(
  skills: SkillEntry[],
): { group: SkillGroup; entries: GroupedSkill[] }[] {
  return SKILL_GROUP_ORDER.map((group) => ({
    group,
    entries: skills
      .map((skill, index) => ({ skill, index }))
      .filter(({ skill }) => skill.group === group),
  })).filter(({ entries }) => entries.length > 0);
}
