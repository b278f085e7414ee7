import type { AgentEntry, AppSettings, SkillEntry } from '../types/settings';
import { maxStepsFromConfig, parseConfigYaml } from './configYaml';
import { fileService } from './fileService';
import { fetchModelsFromBackend, type ImportedProviders } from './modelImport';
import { loadSettings, saveSettings } from './settingsStore';
import { scanAgentsDir, scanSkillsDir, scanThirdPartySkills } from './workspaceScans';

export { parseConfigYaml } from './configYaml';
export type { ImportedProviders } from './modelImport';
export { DEFAULT_SETTINGS, INITIAL_APP_SETTINGS } from './settingsDefaults';
export {
  CUSTOM_PROVIDER_LABEL,
  PROVIDER_PRESETS,
  createProvider,
  providerTypeLabel,
} from './providerPresets';

export const settingsService = {
  load(): Promise<AppSettings> {
    return loadSettings();
  },

  save(settings: AppSettings): Promise<void> {
    return saveSettings(settings);
  },

  // The workspace's `.wrenhaven/config.yml`: only agent.maxSteps counts. Never rejects.
  async loadConfigFile(workspacePath: string): Promise<{ maxSteps: number } | null> {
    const file = workspacePath + '/.wrenhaven/config.yml';
    let text: string;
    try {
      if (!(await fileService.pathExists(file))) return null;
      text = await fileService.readFile(file);
    } catch {
      return null;
    }
    try {
      const maxSteps = maxStepsFromConfig(parseConfigYaml(text));
      return maxSteps === null ? null : { maxSteps };
    } catch (error) {
      console.error('[settingsService] 解析配置文件失败:', file, error);
      return null;
    }
  },

  fetchModelsFromBackend(
    port: number,
    apiUrl: string,
    apiKey: string,
    providers: AppSettings['providers'],
    provider = 'openai',
  ): Promise<ImportedProviders | null> {
    return fetchModelsFromBackend(port, apiUrl, apiKey, providers, provider);
  },

  scanSkillsDir(workspacePath: string): Promise<SkillEntry[]> {
    return scanSkillsDir(workspacePath);
  },

  scanThirdPartySkills(workspacePath: string): Promise<SkillEntry[]> {
    return scanThirdPartySkills(workspacePath);
  },

  scanAgentsDir(workspacePath: string): Promise<AgentEntry[]> {
    return scanAgentsDir(workspacePath);
  },
};
