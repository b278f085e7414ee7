import { createProvider, presetFor, CUSTOM_PROVIDER_LABEL } from '../../services/providerPresets';
import type { AppSettings, McpServer, Provider, SkillEntry } from '../../types/settings';

export const splitArgs = (text: string): string[] =>
  text.split(' ').filter((piece) => piece !== '');

export function addProvider(settings: AppSettings, type: string): AppSettings {
  const provider = createProvider(type);
  return {
    ...settings,
    providers: [...settings.providers, provider],
    activeProviderId: settings.activeProviderId === '' ? provider.id : settings.activeProviderId,
  };
}

export function removeProvider(settings: AppSettings, id: string): AppSettings {
  const providers = settings.providers.filter((p) => p.id !== id);
  const activeProviderId =
    settings.activeProviderId === id ? (providers[0]?.id ?? '') : settings.activeProviderId;
  return { ...settings, providers, activeProviderId };
}

export function updateProvider(
  settings: AppSettings,
  id: string,
  changes: Partial<Provider>,
): AppSettings {
  return {
    ...settings,
    providers: settings.providers.map((p) => (p.id === id ? { ...p, ...changes } : p)),
  };
}

// A preset brings its label, endpoint and first model; the key and the fetched list stay.
export function typeChange(type: string): Partial<Provider> {
  const preset = presetFor(type);
  if (!preset) return { type: 'custom', name: CUSTOM_PROVIDER_LABEL, apiUrl: '', model: '' };
  return { type, name: preset.label, apiUrl: preset.apiUrl, model: preset.models[0]?.value ?? '' };
}

export const newMcpServer = (): McpServer => ({ name: '', command: '', args: [], enabled: true });

export const newManualSkill = (): SkillEntry => ({
  name: '',
  description: '',
  path: '',
  enabled: true,
  source: 'manual',
  group: 'project',
});

export function updateAt<T>(list: T[], index: number, changes: Partial<T>): T[] {
  return list.map((item, i) => (i === index ? { ...item, ...changes } : item));
}

export const removeAt = <T>(list: T[], index: number): T[] => list.filter((_, i) => i !== index);

// The host of an address with its port; the whole text when it is no URL, "未配置" when empty.
export function apiHost(apiUrl: string): string {
  if (apiUrl === '') return '未配置';
  try {
    return new URL(apiUrl).host || apiUrl;
  } catch {
    return apiUrl;
  }
}
