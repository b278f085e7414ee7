import type { SkillEntry } from '../../types/settings';
import { CardHeader } from './CardHeader';

export interface SkillSettingsProps {
  skills: SkillEntry[];
  onAdd: () => void;
  onRemove: (index: number) => void;
  onUpdate: (index: number, changes: Partial<SkillEntry>) => void;
}

const FIELDS: [keyof SkillEntry & ('name' | 'description' | 'path'), string, string][] = [
  ['name', '名称', 'my-skill'],
  ['description', '描述', 'Skill 描述'],
  ['path', '路径', '.wrenhaven/skills/my-skill'],
];

export function SkillSettings({ skills, onAdd, onRemove, onUpdate }: SkillSettingsProps) {
  return (
    <div className="settings-section-content">
      <div className="settings-title-row">
        <h3 className="settings-section-title">Skills</h3>
        <button type="button" className="mcp-add-btn" onClick={onAdd}>
          + 添加
        </button>
      </div>
      {skills.length === 0 ? (
        <div className="mcp-empty">暂无 Skill 配置，点击上方"添加"按钮新增</div>
      ) : (
        skills.map((skill, index) => (
          <div key={`${index}:${skill.id ?? ''}`} className="mcp-server-card">
            <CardHeader
              enabled={skill.enabled}
              onEnabledChange={(enabled) => onUpdate(index, { enabled })}
              onRemove={() => onRemove(index)}
              note={
                skill.source === 'discovered' && <span className="skill-discovered">自动发现</span>
              }
            />
            <div className="mcp-server-fields">
              {FIELDS.map(([field, label, placeholder]) => (
                <label key={field} className="mcp-field">
                  <span>{label}</span>
                  <input
                    className="setting-input"
                    value={skill[field]}
                    placeholder={placeholder}
                    onChange={(e) => onUpdate(index, { [field]: e.target.value })}
                  />
                </label>
              ))}
            </div>
          </div>
        ))
      )}
    </div>
  );
}
