import type { AppSettings } from '../../types/settings';
import { SettingRow } from './SettingRow';
import { BoundNumberField, type NumberFields } from './TextFields';

export type UpdateSetting = <K extends keyof AppSettings>(field: K, value: AppSettings[K]) => void;

interface Props {
  settings: AppSettings;
  updateSetting: UpdateSetting;
}

interface GeneralSettingsProps extends Props {
  numbers: NumberFields;
}

function Select<K extends keyof AppSettings>({
  settings,
  updateSetting,
  field,
  options,
}: Props & { field: K; options: [string, string][] }) {
  return (
    <select
      className="setting-select"
      value={String(settings[field] ?? '')}
      onChange={(e) => updateSetting(field, e.target.value as AppSettings[K])}
    >
      {options.map(([value, label]) => (
        <option key={value} value={value}>
          {label}
        </option>
      ))}
    </select>
  );
}

function Check({ settings, updateSetting, field }: Props & { field: 'autoSave' | 'formatOnSave' }) {
  return (
    <label className="checkbox-label">
      <input
        type="checkbox"
        checked={!!settings[field]}
        onChange={(e) => updateSetting(field, e.target.checked)}
      />
    </label>
  );
}

export function GeneralSettings({ numbers, ...props }: GeneralSettingsProps) {
  return (
    <div className="settings-section-content">
      <h3 className="settings-section-title">外观</h3>
      <SettingRow
        label="主题"
        control={
          <Select
            {...props}
            field="theme"
            options={[
              ['dark', '暗色'],
              ['light', '亮色'],
            ]}
          />
        }
      />
      <SettingRow
        label="字体大小"
        control={<BoundNumberField fields={numbers} field="fontSize" />}
      />
      <SettingRow
        label="语言"
        control={
          <Select
            {...props}
            field="language"
            options={[
              ['zh-CN', '中文'],
              ['en-US', 'English'],
            ]}
          />
        }
      />
      <h3 className="settings-section-title">编辑器</h3>
      <SettingRow
        label="Tab 大小"
        control={<BoundNumberField fields={numbers} field="tabSize" />}
      />
      <SettingRow label="自动保存" control={<Check {...props} field="autoSave" />} />
      <SettingRow label="保存时格式化" control={<Check {...props} field="formatOnSave" />} />
      <h3 className="settings-section-title">终端</h3>
      <SettingRow
        label="Shell"
        control={
          <Select
            {...props}
            field="shell"
            options={[
              ['bash', 'Bash'],
              ['zsh', 'Zsh'],
              ['powershell', 'PowerShell'],
              ['cmd', 'CMD'],
            ]}
          />
        }
      />
      <SettingRow
        label="终端字体大小"
        control={<BoundNumberField fields={numbers} field="terminalFontSize" />}
      />
      <h3 className="settings-section-title">后端服务</h3>
      <SettingRow
        label="CLI 端口"
        control={<BoundNumberField fields={numbers} field="cliPort" />}
      />
    </div>
  );
}
