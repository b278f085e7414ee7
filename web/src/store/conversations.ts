import { AppDatabase } from './database';
import { UNLINKED_WORKSPACE, type ConversationRecord, type MessageRecord } from './records';

const PROJECTS_MIGRATED = 'projectsMigrated';

type ConversationId = string | number;

// Messages are keyed by the text form of the conversation id. Rows of earlier versions may
// hold the number itself, so every match also takes that form.
function idForms(id: ConversationId): (string | number)[] {
  const text = String(id);
  const forms: (string | number)[] = [text];
  if (/^\d+$/.test(text)) forms.push(Number(text));
  return forms;
}

// A stored conversation's key from a text or number id; null for a temporary id.
function storedKey(id: ConversationId): number | null {
  const key = typeof id === 'number' ? Math.trunc(id) : Number.parseInt(id, 10);
  return Number.isFinite(key) ? key : null;
}

function byId(a: { id?: number }, b: { id?: number }): number {
  return (a.id ?? 0) - (b.id ?? 0);
}

export async function migrateProjects(): Promise<void> {
  await AppDatabase.transaction(
    'rw',
    AppDatabase.conversations,
    AppDatabase.globalSettings,
    async () => {
      if (await AppDatabase.globalSettings.get(PROJECTS_MIGRATED)) return;
      await AppDatabase.conversations
        .filter((row) => !row.workspacePath)
        .modify({ workspacePath: UNLINKED_WORKSPACE });
      await AppDatabase.globalSettings.put({ key: PROJECTS_MIGRATED, value: 'true' });
    },
  );
}

export async function addMessage(
  record: Omit<MessageRecord, 'id' | 'conversationId'> & { conversationId: ConversationId },
): Promise<number> {
  const id = await AppDatabase.messages.add({
    ...record,
    conversationId: String(record.conversationId),
  });
  return id as number;
}

export async function rekeyMessages(fromId: ConversationId, toId: ConversationId): Promise<void> {
  await AppDatabase.messages
    .where('conversationId')
    .anyOf(idForms(fromId))
    .modify({ conversationId: String(toId) });
}

// A conversation's messages in the order they were stored.
export async function getMessages(conversationId: ConversationId): Promise<MessageRecord[]> {
  const rows = await AppDatabase.messages
    .where('conversationId')
    .anyOf(idForms(conversationId))
    .toArray();
  return rows.sort(byId);
}

// Replaces every message of a conversation in one step (a download from the back end).
export async function replaceMessages(
  conversationId: ConversationId,
  records: Omit<MessageRecord, 'id' | 'conversationId'>[],
): Promise<void> {
  const text = String(conversationId);
  await AppDatabase.transaction('rw', AppDatabase.messages, async () => {
    await AppDatabase.messages.where('conversationId').anyOf(idForms(conversationId)).delete();
    await AppDatabase.messages.bulkAdd(records.map((r) => ({ ...r, conversationId: text })));
  });
}

export async function saveConversation(record: ConversationRecord): Promise<number> {
  if (record.id !== undefined) {
    const { id, ...fields } = record;
    await AppDatabase.conversations.update(id, fields);
    return id;
  }
  return (await AppDatabase.conversations.add(record)) as number;
}

export async function listConversations(): Promise<ConversationRecord[]> {
  return AppDatabase.conversations.orderBy('id').toArray();
}

export async function deleteConversation(conversationId: ConversationId): Promise<void> {
  const key = storedKey(conversationId);
  if (key === null) return;
  await AppDatabase.transaction('rw', AppDatabase.messages, AppDatabase.conversations, async () => {
    await AppDatabase.messages.where('conversationId').anyOf(idForms(key)).delete();
    await AppDatabase.conversations.delete(key);
  });
}

export async function updateConversation(
  conversationId: ConversationId,
  changes: Partial<Omit<ConversationRecord, 'id'>>,
): Promise<void> {
  const key = storedKey(conversationId);
  if (key === null) return;
  await AppDatabase.conversations.update(key, changes);
}

export async function countMessages(conversationId: ConversationId): Promise<number> {
  return AppDatabase.messages.where('conversationId').anyOf(idForms(conversationId)).count();
}
