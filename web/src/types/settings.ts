import type { RemoteModel } from './backend';

export type ProviderType = 'zhipu' | 'openai' | 'deepseek' | 'claude' | 'custom' | (string & {});

export interface Provider {
  id: string;
  type: ProviderType;
  name: string;
  apiUrl: string;
  // The plain key: it is sealed only in the store.
  apiKey: string;
  model: string;
  enabled: boolean;
  availableModels?: RemoteModel[];
}

export interface McpServer {
  id?: number;
  name: string;
  command: string;
  args: string[];
  enabled: boolean;
}

export type SkillGroup = 'global' | 'project' | 'claude' | 'codex';

export interface SkillEntry {
  id?: number;
  name: string;
  description: string;
  path: string;
  enabled: boolean;
  source: 'discovered' | 'manual';
  group?: SkillGroup;
}

export interface AgentEntry {
  name: string;
  description: string;
  path: string;
  enabled: boolean;
  source: 'discovered';
}

export interface AppSettings {
  theme: 'dark' | 'light';
  fontSize: number;
  language: 'zh-CN' | 'en-US';
  tabSize: number;
  autoSave: boolean;
  formatOnSave: boolean;
  shell: 'bash' | 'zsh' | 'powershell' | 'cmd';
  terminalFontSize: number;
  activeProviderId: string;
  maxSteps: number;
  cliPort?: number;
  providers: Provider[];
  mcpServers: McpServer[];
  skills: SkillEntry[];
  agents: AgentEntry[];
}

export type ScalarSettings = Omit<AppSettings, 'providers' | 'mcpServers' | 'skills' | 'agents'>;

export interface PresetModel {
  value: string;
  label: string;
}

export interface ProviderPreset {
  label: string;
  apiUrl: string;
  models: PresetModel[];
}

// One entry of the shell's listing of the user's agents or skills.
export interface AgentSkillInfo {
  name: string;
  description: string;
  path: string;
  enabled: boolean;
}
