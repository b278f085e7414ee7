// The rows of WrenHavenDB, fields in the order their writers give them.

// Conversations outside every project carry this folder value.
export const UNLINKED_WORKSPACE = '__unlinked__';

export type MessageRole = 'USER' | 'ASSISTANT' | 'ERROR';

export interface MessageRecord {
  id?: number;
  // Always the text form ("12", "temp-1700000000000"), whatever form a caller hands in.
  conversationId: string;
  role: MessageRole;
  timestamp: string;
  // JSON text: an array of content items, or {"items": [...], "metadata": {...}}.
  contents: string;
  workspacePath?: string;
}

export interface ConversationRecord {
  id?: number;
  title: string;
  timestamp: string;
  status: 'active';
  workspacePath?: string;
  isPermanent?: boolean;
}

// An AES-GCM sealed API key: the IV and the ciphertext (with its tag). A plain key is always
// text, so this object can never be taken for one.
export interface ProtectedApiKey {
  iv: Uint8Array<ArrayBuffer>;
  ciphertext: Uint8Array<ArrayBuffer>;
}

export interface SettingRecord {
  key: string;
  // JSON text of the value; the cipher key row holds the CryptoKey object itself.
  value: string | CryptoKey;
}

export interface ProviderRecord {
  id: string;
  type: string;
  name: string;
  apiUrl: string;
  // Protected form; the empty text for no key; plain text only in rows of earlier versions.
  apiKey: ProtectedApiKey | string;
  model: string;
  enabled: 0 | 1;
  sortOrder: number;
  availableModels: string;
}

export interface McpServerRecord {
  id?: number;
  name: string;
  command: string;
  args: string;
  enabled: 0 | 1;
  sortOrder: number;
}

export interface SkillRecord {
  id?: number;
  name: string;
  description: string;
  path: string;
  enabled: 0 | 1;
  source: 'discovered' | 'manual';
  sortOrder: number;
  // Not indexed, so older rows simply lack it.
  group?: 'global' | 'project' | 'claude' | 'codex';
}

export type AgentRecord = SkillRecord;

export interface ProjectRecord {
  id: string;
  name: string;
  sortOrder: number;
  addedAt: string;
}
