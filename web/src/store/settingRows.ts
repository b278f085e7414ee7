import { AppDatabase } from './database';

export async function getSetting<T>(key: string, defaultValue: T): Promise<T> {
  const row = await AppDatabase.globalSettings.get(key);
  if (!row || typeof row.value !== 'string') return defaultValue;
  try {
    return JSON.parse(row.value) as T;
  } catch {
    return defaultValue;
  }
}

export async function setSetting(key: string, value: unknown): Promise<void> {
  await AppDatabase.globalSettings.put({ key, value: JSON.stringify(value) });
}

export const setLastFolder = (folderPath: string) => setSetting('lastFolder', folderPath);

export const setLastActiveProject = (folderPath: string) =>
  setSetting('lastActiveProject', folderPath);

export const getLastActiveProject = () => getSetting<string | null>('lastActiveProject', null);

export const getLastSession = (projectPath: string) =>
  getSetting<string | null>('lastSession:' + projectPath, null);

export const setLastSession = (projectPath: string, conversationId: string) =>
  setSetting('lastSession:' + projectPath, conversationId);

// A removed project must not come back as the one to reopen at the next start.
export async function clearLastActiveProject(): Promise<void> {
  await AppDatabase.globalSettings.delete('lastActiveProject');
}
