import type { Provider, ProviderPreset, ProviderType } from '../types/settings';

export const PROVIDER_PRESETS: Record<'zhipu' | 'openai' | 'deepseek' | 'claude', ProviderPreset> =
  {
    zhipu: {
      label: '智谱 AI',
      apiUrl: 'https://open.bigmodel.cn/api/paas/v4/chat/completions',
      models: [
        { value: 'glm-4.7', label: 'GLM-4.7' },
        { value: 'glm-4-plus', label: 'GLM-4-Plus' },
        { value: 'glm-4-flash', label: 'GLM-4-Flash' },
        { value: 'glm-4-long', label: 'GLM-4-Long' },
      ],
    },
    openai: {
      label: 'OpenAI',
      apiUrl: 'https://api.openai.com/v1/chat/completions',
      models: [
        { value: 'gpt-4o', label: 'GPT-4o' },
        { value: 'gpt-4o-mini', label: 'GPT-4o Mini' },
        { value: 'gpt-4-turbo', label: 'GPT-4 Turbo' },
        { value: 'o1', label: 'O1' },
        { value: 'o3-mini', label: 'O3 Mini' },
      ],
    },
    deepseek: {
      label: 'DeepSeek',
      apiUrl: 'https://api.deepseek.com/v1/chat/completions',
      models: [
        { value: 'deepseek-chat', label: 'DeepSeek Chat' },
        { value: 'deepseek-reasoner', label: 'DeepSeek Reasoner' },
      ],
    },
    claude: {
      label: 'Claude',
      apiUrl: 'https://api.anthropic.com/v1/messages',
      models: [
        { value: 'claude-sonnet-4-20250514', label: 'Claude Sonnet 4' },
        { value: 'claude-opus-4-20250514', label: 'Claude Opus 4' },
        { value: 'claude-haiku-4-20250514', label: 'Claude Haiku 4' },
      ],
    },
  };

export const CUSTOM_PROVIDER_LABEL = '自定义';

export function presetFor(type: string): ProviderPreset | undefined {
  return Object.prototype.hasOwnProperty.call(PROVIDER_PRESETS, type)
    ? PROVIDER_PRESETS[type as keyof typeof PROVIDER_PRESETS]
    : undefined;
}

// How a provider's type is shown: its preset's label, else "自定义".
export function providerTypeLabel(type: string): string {
  return presetFor(type)?.label ?? CUSTOM_PROVIDER_LABEL;
}

let providerCounter = 0;

export function createProvider(type: ProviderType): Provider {
  providerCounter += 1;
  const preset = presetFor(type);
  return {
    id: 'provider_' + Date.now() + '_' + providerCounter,
    type,
    name: preset?.label ?? CUSTOM_PROVIDER_LABEL,
    apiUrl: preset?.apiUrl ?? '',
    apiKey: '',
    model: preset?.models[0]?.value ?? '',
    enabled: true,
  };
}
