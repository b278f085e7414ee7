import type { AgentPreset, ChatMode, ChatModeKey } from '../../types/chat';

export const DEFAULT_AGENT = 'default';

export const AGENT_PRESETS: AgentPreset[] = [
  { id: 'default', name: '助手', icon: 'bot', description: '通用编程助手' },
  { id: 'explorer', name: '探索', icon: 'search', description: '探索代码库' },
  { id: 'architect', name: '架构师', icon: 'code', description: '设计实现方案' },
  { id: 'bash', name: '终端', icon: 'terminal', description: '执行命令' },
];

export const CHAT_MODES: Record<ChatModeKey, ChatMode> = {
  default: { key: 'default', label: '默认', desc: '普通对话', icon: 'chat' },
  agent: { key: 'agent', label: '代理', desc: '智能体模式', icon: 'bot' },
  plan: { key: 'plan', label: '规划', desc: '规划模式', icon: 'explorer' },
  auto: { key: 'auto', label: '自动', desc: '自动执行', icon: 'terminal' },
};

// The mode picker's own face: an unknown key shows as "自动" with the chat icon.
export function modeIcon(mode: string): string {
  if (mode === 'agent') return 'bot';
  if (mode === 'plan') return 'explorer';
  if (mode === 'auto') return 'terminal';
  return 'chat';
}

export function modeLabel(mode: string): string {
  if (mode === 'default') return '默认';
  if (mode === 'agent') return '代理';
  if (mode === 'plan') return '规划';
  return '自动';
}
