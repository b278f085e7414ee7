import { useCallback, useEffect, useState } from 'react';
import { entryService } from '../../services/entryService';
import type { SkillEntry, SkillGroup } from '../../types/settings';
import { Icon, fileIconFor } from '../shared';
import { EntryPanelFrame } from './EntryPanelFrame';
import { EntryRow } from './EntryRow';
import { mergeGlobalSkills, toSkillEntry, withEnabled } from './entryLists';
import { SKILL_GROUPS, groupSkills } from './skillGroups';
import { useLatest } from '../../hooks/useLatest';
import { baseName } from '../../services/workspacePaths';

export interface SkillsPanelProps {
  skills: SkillEntry[];
  onSkillsChange?: (skills: SkillEntry[]) => void;
  onFileSelect?: (path: string) => void;
}

export function SkillsPanel({ skills, onSkillsChange, onFileSelect }: SkillsPanelProps) {
  const [loading, setLoading] = useState(false);
  const [expanded, setExpanded] = useState<Set<string>>(() => new Set());
  const [collapsedGroups, setCollapsedGroups] = useState<Set<SkillGroup>>(() => new Set());
  const latestSkills = useLatest(skills);
  const latestChange = useLatest(onSkillsChange);

  const load = useCallback(async () => {
    setLoading(true);
    try {
      const listed = await entryService.listSkills();
      latestChange.current?.(mergeGlobalSkills(latestSkills.current, listed.map(toSkillEntry)));
    } catch (error) {
      console.warn('[SkillsPanel] 加载后端 skills 失败:', error);
    } finally {
      setLoading(false);
    }
  }, [latestChange, latestSkills]);

  useEffect(() => {
    void load();
  }, [load]);

  const toggle = async (skill: SkillEntry) => {
    try {
      const enabled = await entryService.switchEntry(skill, 'skill');
      latestChange.current?.(withEnabled(latestSkills.current, skill.path, enabled));
    } catch (error) {
      console.warn('[SkillsPanel] 切换 skill 失败:', error);
    }
  };

  const flip = <T,>(set: Set<T>, key: T) => {
    const next = new Set(set);
    if (next.has(key)) next.delete(key);
    else next.add(key);
    return next;
  };

  return (
    <EntryPanelFrame
      className="skills-panel"
      title="Skills"
      entries={skills}
      loading={loading}
      onRefresh={() => void load()}
      empty={
        <>
          <span className="empty-icon">
            <Icon name="skills" size={40} />
          </span>
          <span className="empty-text">暂无 Skill</span>
        </>
      }
    >
      {groupSkills(skills).map(({ group, entries }) => {
        const info = SKILL_GROUPS[group];
        const open = !collapsedGroups.has(group);
        return (
          <div key={group} className="skill-group">
            <div
              className="skill-group-header"
              onClick={() => setCollapsedGroups((s) => flip(s, group))}
            >
              <Icon name={open ? 'chevron-down' : 'chevron-right'} size={12} />
              <Icon name={info.icon} size={14} />
              <span className="skill-group-label">{info.label}</span>
              <span className="group-count">{entries.length}</span>
            </div>
            {open &&
              entries.map(({ skill, index }) => {
                const folder = info.kind === 'folder';
                const isOpen = folder && expanded.has(skill.path);
                const classes = [
                  'file-node',
                  folder ? 'folder' : 'file',
                  isOpen ? 'expanded' : '',
                  skill.enabled ? '' : 'disabled-item',
                ];
                return (
                  <div key={`${index}:${skill.path}`}>
                    <EntryRow
                      className={classes.filter(Boolean).join(' ')}
                      chevron={folder ? (isOpen ? 'open' : 'closed') : 'none'}
                      icon={
                        folder
                          ? isOpen
                            ? 'folder-open'
                            : 'folder'
                          : fileIconFor(baseName(skill.path))
                      }
                      name={skill.name}
                      enabled={skill.enabled}
                      onClick={() =>
                        folder
                          ? setExpanded((s) => flip(s, skill.path))
                          : onFileSelect?.(skill.path)
                      }
                      onToggle={() => void toggle(skill)}
                    />
                    {isOpen && (
                      <EntryRow
                        className="file-node file"
                        chevron="none"
                        icon={fileIconFor('SKILL.md')}
                        name="SKILL.md"
                        indent={24}
                        onClick={() => onFileSelect?.(skill.path + '/SKILL.md')}
                      />
                    )}
                  </div>
                );
              })}
          </div>
        );
      })}
    </EntryPanelFrame>
  );
}
