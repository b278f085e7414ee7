import type { AppSettings, ScalarSettings } from '../types/settings';

// The service's copy: the scalar fields only; its names are the fields the migrations copy.
export const DEFAULT_SETTINGS: Required<ScalarSettings> = {
  theme: 'dark',
  fontSize: 14,
  language: 'zh-CN',
  tabSize: 2,
  autoSave: true,
  formatOnSave: true,
  shell: 'bash',
  terminalFontSize: 14,
  activeProviderId: '',
  maxSteps: 30,
  cliPort: 4808,
};

// The page root's state until the stored settings arrive: no cliPort, empty lists.
export const INITIAL_APP_SETTINGS: AppSettings = {
  theme: 'dark',
  fontSize: 14,
  language: 'zh-CN',
  tabSize: 2,
  autoSave: true,
  formatOnSave: true,
  shell: 'bash',
  terminalFontSize: 14,
  activeProviderId: '',
  maxSteps: 30,
  providers: [],
  mcpServers: [],
  skills: [],
  agents: [],
};

export const KNOWN_SETTING_FIELDS = Object.keys(DEFAULT_SETTINGS) as (keyof ScalarSettings)[];
