import Dexie, { type EntityTable } from 'dexie';
import type {
  AgentRecord,
  ConversationRecord,
  McpServerRecord,
  MessageRecord,
  ProjectRecord,
  ProviderRecord,
  SettingRecord,
  SkillRecord,
} from './records';

export const DATABASE_NAME = 'WrenHavenDB';

export class WrenHavenDB extends Dexie {
  messages!: EntityTable<MessageRecord, 'id'>;
  conversations!: EntityTable<ConversationRecord, 'id'>;
  globalSettings!: EntityTable<SettingRecord, 'key'>;
  providers!: EntityTable<ProviderRecord, 'id'>;
  mcpServers!: EntityTable<McpServerRecord, 'id'>;
  skills!: EntityTable<SkillRecord, 'id'>;
  agents!: EntityTable<AgentRecord, 'id'>;
  projects!: EntityTable<ProjectRecord, 'id'>;

  constructor() {
    super(DATABASE_NAME);
    // Each version lists only what it adds or changes; none rewrites rows.
    this.version(3).stores({
      messages: '++id, conversationId, timestamp',
      conversations: '++id, title, timestamp, status',
      globalSettings: 'key',
      providers: 'id, type, enabled, sortOrder',
      mcpServers: '++id, name, enabled, sortOrder',
    });
    this.version(4).stores({ skills: '++id, name, enabled, source, sortOrder' });
    this.version(5).stores({ agents: '++id, name, enabled, source, sortOrder' });
    this.version(6).stores({
      projects: 'id, name, sortOrder',
      conversations: '++id, title, timestamp, status, workspacePath',
    });
    this.version(7).stores({ messages: '++id, conversationId, timestamp, workspacePath' });
  }
}

// The one database object of the page; Dexie opens it on the first operation.
export const AppDatabase = new WrenHavenDB();
