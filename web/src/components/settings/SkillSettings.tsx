import type { SkillEntry } from '../../types/settings';
import { Icon } from '../shared';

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
            <div className="mcp-server-header">
              <label className="checkbox-label">
                <input
                  type="checkbox"
                  checked={skill.enabled}
                  onChange={(e) => onUpdate(index, { enabled: e.target.checked })}
                />
                启用
              </label>
              {skill.source === 'discovered' && <span className="skill-discovered">自动发现</span>}
              <button
                type="button"
                className="mcp-remove-btn"
                title="删除"
                onClick={() => onRemove(index)}
              >
                <Icon name="close" size={14} />
              </button>
            </div>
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
