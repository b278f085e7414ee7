import type { AppSettings } from '../../types/settings';
import { SettingRow } from './SettingRow';
import { NumberField } from './TextFields';

export type UpdateSetting = <K extends keyof AppSettings>(field: K, value: AppSettings[K]) => void;

interface Props {
  settings: AppSettings;
  updateSetting: UpdateSetting;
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

type NumberKey = 'fontSize' | 'tabSize' | 'terminalFontSize' | 'cliPort';

function Num({
  settings,
  updateSetting,
  field,
  min,
  max,
  fallback,
}: Props & { field: NumberKey; min: number; max: number; fallback: number }) {
  return (
    <NumberField
      value={settings[field] ?? fallback}
      min={min}
      max={max}
      fallback={fallback}
      onChange={(value) => updateSetting(field, value)}
    />
  );
}

export function GeneralSettings(props: Props) {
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
        control={<Num {...props} field="fontSize" min={10} max={24} fallback={14} />}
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
        control={<Num {...props} field="tabSize" min={1} max={8} fallback={2} />}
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
        control={<Num {...props} field="terminalFontSize" min={10} max={24} fallback={14} />}
      />
      <h3 className="settings-section-title">后端服务</h3>
      <SettingRow
        label="CLI 端口"
        control={<Num {...props} field="cliPort" min={1024} max={65535} fallback={4808} />}
      />
    </div>
  );
}
