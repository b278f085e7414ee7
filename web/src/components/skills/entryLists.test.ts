import { describe, expect, it } from 'vitest';
import { skillGroupFor } from '../../services/skillGroup';
import type { AgentEntry, SkillEntry } from '../../types/settings';
import {
  keepListingsOverLoad,
  mergeGlobalSkills,
  mergeUserAgents,
  withEnabled,
} from './entryLists';
import { groupSkills } from './skillGroups';

const skill = (
  path: string,
  group?: SkillEntry['group'],
  source: SkillEntry['source'] = 'discovered',
): SkillEntry => ({
  name: path.split('/').pop()!,
  description: '',
  path,
  enabled: true,
  source,
  group,
});
const agent = (path: string): AgentEntry => ({
  name: path.split('/').pop()!,
  description: '',
  path,
  enabled: true,
  source: 'discovered',
});

describe('merging a fresh listing', () => {
  it('replaces only the global skills and keeps project, other agents, manual and ungrouped entries', () => {
    const current = [
      skill('/h/.wrenhaven/skills/old', 'global'),
      skill('/w/.wrenhaven/skills/p', 'project'),
      skill('/w/.codex/c.md', 'codex'),
      skill('rel/manual', 'project', 'manual'),
      skill('/h/.wrenhaven/skills/kept', 'global'),
      skill('/stored/without-group'),
    ];
    const listed = [
      skill('/h/.wrenhaven/skills/kept', 'global'),
      skill('/h/.wrenhaven/skills/new', 'global'),
    ];
    expect(mergeGlobalSkills(current, listed).map((s) => s.path)).toEqual([
      '/h/.wrenhaven/skills/kept',
      '/h/.wrenhaven/skills/new',
      '/w/.wrenhaven/skills/p',
      '/w/.codex/c.md',
      'rel/manual',
      '/stored/without-group',
    ]);
    expect(mergeGlobalSkills(current, []).some((s) => s.group === 'global')).toBe(false);
  });

  it('replaces the user-level agents and keeps the workspace ones, also on an empty listing', () => {
    const current = [agent('/h/.wrenhaven/agents/gone'), agent('/w/.wrenhaven/agents/ws')];
    const folder = '/h/.wrenhaven/agents';
    expect(
      mergeUserAgents(current, [agent('/h/.wrenhaven/agents/a')], folder).map((a) => a.path),
    ).toEqual(['/h/.wrenhaven/agents/a', '/w/.wrenhaven/agents/ws']);
    expect(mergeUserAgents(current, [], folder).map((a) => a.path)).toEqual([
      '/w/.wrenhaven/agents/ws',
    ]);
    // "/h/.wrenhaven/agents-old" is not inside the user's agents folder
    expect(mergeUserAgents([agent('/h/.wrenhaven/agents-old/x')], [], folder)).toHaveLength(1);
  });

  it('keeps listings made before the stored settings arrived', () => {
    const initial = { skills: [], agents: [] };
    const stored = {
      skills: [skill('/h/s/stale', 'global'), skill('rel', 'project', 'manual')],
      agents: [],
    };
    const listedFirst = { skills: [skill('/h/s/new', 'global')], agents: [agent('/h/a')] };
    expect(keepListingsOverLoad(initial, initial, stored)).toEqual(stored);
    const kept = keepListingsOverLoad(listedFirst, initial, stored);
    expect(kept.skills.map((s) => s.path)).toEqual(['/h/s/new', 'rel']);
    expect(kept.agents.map((a) => a.path)).toEqual(['/h/a']);
  });

  it('applies a late switch to the entry of that path in the list of now', () => {
    const now = [skill('/b'), skill('/a')];
    expect(withEnabled(now, '/a', false).map((s) => s.enabled)).toEqual([true, false]);
    expect(withEnabled(now, '/gone', false)).toEqual(now);
  });
});

describe('skill groups', () => {
  it.each([
    ['/h/.wrenhaven/skills/x', 'discovered', 'global'],
    ['/h/.wrenhaven/skills-old/x', 'discovered', 'project'],
    ['/w/.wrenhaven/skills/x', 'discovered', 'project'],
    ['/w/.claude/commands/fix.md', 'discovered', 'claude'],
    ['/w/.codex/review.md', 'discovered', 'codex'],
    ['/h/.wrenhaven/skills/x', 'manual', 'project'],
    ['', 'manual', 'project'],
  ] as const)('%s (%s) belongs to %s', (path, source, group) => {
    expect(skillGroupFor({ path, source }, '/h')).toBe(group);
  });

  it('shows groups in their fixed order with positions in the whole list, empty groups left out', () => {
    const list = [
      skill('/c.md', 'codex'),
      skill('/g', 'global'),
      skill('/x'),
      skill('/g2', 'global'),
    ];
    expect(
      groupSkills(list).map(({ group, entries }) => [group, entries.map((e) => e.index)]),
    ).toEqual([
      ['global', [1, 3]],
      ['codex', [0]],
    ]);
  });
});
