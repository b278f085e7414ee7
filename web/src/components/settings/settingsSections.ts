export type SettingsSectionKey = 'general' | 'model' | 'mcp' | 'skills' | 'logs';

export interface SettingsSection {
  key: SettingsSectionKey;
  icon: string;
  label: string;
}

export const SETTINGS_SECTIONS: SettingsSection[] = [
  { key: 'general', icon: 'settings', label: '常规' },
  { key: 'model', icon: 'bot', label: '模型' },
  { key: 'mcp', icon: 'extensions', label: 'MCP 服务器' },
  { key: 'skills', icon: 'skills', label: 'Skills' },
];

// The log viewer is the page's only reader of the two logs: it gets an entry of its own.
export const LOG_SECTION: SettingsSection = { key: 'logs', icon: 'terminal', label: '日志' };
