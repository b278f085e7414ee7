import {
  AppDatabase,
  LEGACY_SETTINGS_STORAGE_KEY,
  protectApiKey,
  revealApiKey,
  type McpServerRecord,
  type ProviderRecord,
  type SkillRecord,
} from '../store';
import type { RemoteModel } from '../types/backend';
import { isNativeHost, path as pathService } from '../platform';
import type { AppSettings, McpServer, Provider, SkillEntry, SkillGroup } from '../types/settings';
import { skillGroupFor } from './skillGroup';
import { createProvider } from './providerPresets';
import { DEFAULT_SETTINGS, KNOWN_SETTING_FIELDS } from './settingsDefaults';

type Loose = Record<string, unknown>;

const GENERAL = 'general';
const LEGACY_ROW = 'appSettings';

function isObject(value: unknown): value is Loose {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

// Everything but the four lists, known fields or not.
function generalPart(settings: Loose): Loose {
  const { providers: _p, mcpServers: _m, skills: _s, agents: _a, ...rest } = settings;
  return rest;
}

function copyKnownFields(target: Loose, source: Loose): void {
  for (const field of KNOWN_SETTING_FIELDS) {
    if (source[field] !== undefined) target[field] = source[field];
  }
}

// Seals the key first: the write that follows runs in a transaction that must not await it.
async function providerRecord(provider: Loose, sortOrder: number): Promise<ProviderRecord> {
  const models = provider.availableModels;
  return {
    id: String(provider.id ?? createProvider('custom').id),
    type: String(provider.type ?? 'custom'),
    name: String(provider.name ?? ''),
    apiUrl: String(provider.apiUrl ?? ''),
    apiKey: await protectApiKey(String(provider.apiKey ?? '')),
    model: String(provider.model ?? ''),
    enabled: provider.enabled === false ? 0 : 1,
    sortOrder,
    availableModels: models === undefined || models === null ? '' : JSON.stringify(models),
  };
}

function mcpServerRecord(server: Loose): McpServerRecord {
  return {
    name: String(server.name ?? ''),
    command: String(server.command ?? ''),
    args: JSON.stringify(Array.isArray(server.args) ? server.args : []),
    enabled: server.enabled === false ? 0 : 1,
    sortOrder: 0,
  };
}

function skillRecord(skill: Loose, sortOrder: number): SkillRecord {
  return {
    name: String(skill.name ?? ''),
    description: String(skill.description ?? ''),
    path: String(skill.path ?? ''),
    enabled: skill.enabled === false ? 0 : 1,
    source: skill.source === 'manual' ? 'manual' : 'discovered',
    sortOrder,
    ...(isSkillGroup(skill.group) ? { group: skill.group } : {}),
  };
}

const SKILL_GROUP_NAMES: readonly string[] = ['global', 'project', 'claude', 'codex'];
const isSkillGroup = (value: unknown): value is SkillGroup =>
  typeof value === 'string' && SKILL_GROUP_NAMES.includes(value);

const objects = (list: unknown): Loose[] => (Array.isArray(list) ? list.filter(isObject) : []);

// An earlier version's whole-settings row: its fields, providers and MCP servers move to the
// present tables in one transaction, and the row goes. Fails silently; the next load retries.
async function migrateLegacyRow(settings: Loose, value: unknown): Promise<void> {
  try {
    const legacy: unknown = typeof value === 'string' ? JSON.parse(value) : null;
    if (!isObject(legacy)) throw new Error('not a settings object');
    const next = { ...settings };
    copyKnownFields(next, legacy);
    const providers = Array.isArray(legacy.providers)
      ? await Promise.all(objects(legacy.providers).map((p, i) => providerRecord(p, i)))
      : null;
    const servers = Array.isArray(legacy.mcpServers)
      ? objects(legacy.mcpServers).map(mcpServerRecord)
      : null;
    const db = AppDatabase;
    await db.transaction('rw', db.providers, db.mcpServers, db.globalSettings, async () => {
      if (providers) {
        await db.providers.clear();
        await db.providers.bulkPut(providers);
      }
      if (servers) {
        await db.mcpServers.clear();
        await db.mcpServers.bulkAdd(servers);
      }
      await db.globalSettings.put({ key: GENERAL, value: JSON.stringify(next) });
      await db.globalSettings.delete(LEGACY_ROW);
    });
    Object.assign(settings, next);
  } catch {
    // the defaults stand
  }
}

// The oldest form: a settings object in localStorage with a single endpoint of its own.
async function migrateLocalStorage(settings: Loose): Promise<void> {
  try {
    const text = localStorage.getItem(LEGACY_SETTINGS_STORAGE_KEY);
    if (text === null) return;
    const legacy: unknown = JSON.parse(text);
    if (!isObject(legacy)) throw new Error('not a settings object');
    const next = { ...settings };
    copyKnownFields(next, legacy);
    const member = (name: string) => (typeof legacy[name] === 'string' ? legacy[name] : '');
    let record: ProviderRecord | null = null;
    if (member('apiUrl') || member('apiKey') || member('model')) {
      const provider = {
        ...createProvider('custom'),
        name: '已迁移',
        apiUrl: member('apiUrl'),
        apiKey: member('apiKey'),
        model: member('model'),
      };
      record = await providerRecord(provider, 0);
      next.activeProviderId = provider.id;
    }
    const db = AppDatabase;
    await db.transaction('rw', db.providers, db.globalSettings, async () => {
      if (record) await db.providers.put(record);
      await db.globalSettings.put({ key: GENERAL, value: JSON.stringify(next) });
    });
    localStorage.removeItem(LEGACY_SETTINGS_STORAGE_KEY);
    Object.assign(settings, next);
  } catch {
    // the defaults stand
  }
}

function parseList<T>(text: string, fallback: T): T {
  try {
    return JSON.parse(text) as T;
  } catch {
    return fallback;
  }
}

async function toProvider(record: ProviderRecord): Promise<Provider> {
  const provider: Provider = {
    id: record.id,
    type: record.type,
    name: record.name,
    apiUrl: record.apiUrl,
    apiKey: await revealApiKey(record.apiKey),
    model: record.model,
    enabled: record.enabled !== 0,
  };
  if (record.availableModels) {
    const models = parseList<RemoteModel[] | undefined>(record.availableModels, undefined);
    if (Array.isArray(models)) provider.availableModels = models;
  }
  return provider;
}

function toMcpServer(record: McpServerRecord): McpServer {
  return {
    id: record.id,
    name: record.name,
    command: record.command,
    args: parseList<string[]>(record.args || '[]', []),
    enabled: record.enabled !== 0,
  };
}

// Rows written before groups were stored find theirs from the path.
function toSkill(record: SkillRecord, homeFolder: string): SkillEntry {
  return {
    id: record.id,
    name: record.name,
    description: record.description,
    path: record.path,
    enabled: record.enabled !== 0,
    source: record.source,
    group: isSkillGroup(record.group) ? record.group : skillGroupFor(record, homeFolder),
  };
}

async function homeFolder(): Promise<string> {
  if (!isNativeHost()) return '';
  try {
    return await pathService.homeDir();
  } catch {
    return '';
  }
}

export async function loadSettings(): Promise<AppSettings> {
  const settings: Loose = { ...DEFAULT_SETTINGS };
  const general = await AppDatabase.globalSettings.get(GENERAL);
  if (general) {
    try {
      const stored: unknown = JSON.parse(String(general.value));
      if (isObject(stored)) Object.assign(settings, stored);
    } catch {
      // malformed: the defaults stand, nothing is written
    }
  } else {
    const legacy = await AppDatabase.globalSettings.get(LEGACY_ROW);
    if (legacy) await migrateLegacyRow(settings, legacy.value);
    else await migrateLocalStorage(settings);
  }
  const db = AppDatabase;
  const [providerRows, serverRows, skillRows] = await db.transaction(
    'r',
    db.providers,
    db.mcpServers,
    db.skills,
    () =>
      Promise.all([
        db.providers.orderBy('sortOrder').toArray(),
        db.mcpServers.orderBy(':id').toArray(),
        db.skills.orderBy(':id').toArray(),
      ]),
  );
  const home = skillRows.some((row) => !isSkillGroup(row.group)) ? await homeFolder() : '';
  return {
    ...(settings as unknown as AppSettings),
    providers: await Promise.all(providerRows.map(toProvider)),
    mcpServers: serverRows.map(toMcpServer),
    skills: skillRows.map((row) => toSkill(row, home)),
    agents: [],
  };
}

async function writeSettings(settings: AppSettings): Promise<void> {
  const loose = settings as unknown as Loose;
  const general = JSON.stringify(generalPart(loose));
  const providers = await Promise.all(
    objects(loose.providers).map((provider, i) => providerRecord(provider, i)),
  );
  const servers = objects(loose.mcpServers).map(mcpServerRecord);
  const skills = objects(loose.skills).map(skillRecord);
  const agents = objects(loose.agents).map(skillRecord);
  const db = AppDatabase;
  await db.transaction(
    'rw',
    [db.globalSettings, db.providers, db.mcpServers, db.skills, db.agents],
    async () => {
      await db.globalSettings.put({ key: GENERAL, value: general });
      await db.providers.clear();
      await db.providers.bulkPut(providers);
      await db.mcpServers.clear();
      await db.mcpServers.bulkAdd(servers);
      await db.skills.clear();
      await db.skills.bulkAdd(skills);
      await db.agents.clear();
      await db.agents.bulkAdd(agents);
    },
  );
}

let saveQueue: Promise<void> = Promise.resolve();

// Saves run one at a time in call order, so the last one called is the one that stays.
export function saveSettings(settings: AppSettings): Promise<void> {
  const run = saveQueue.then(() => writeSettings(settings));
  saveQueue = run.catch(() => undefined);
  return run;
}
