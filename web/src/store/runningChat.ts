// The chat view's running request, as the conversation list sees it: deleting a conversation
// must end its stream before its rows go, or the finished answer would be stored as an orphan.
interface RunningChat {
  conversationIds: Set<string>;
  cancel: () => void;
}

let running: RunningChat | null = null;
const deleted = new Set<string>();

export function setRunningChat(conversationIds: string[], cancel: () => void): () => void {
  const entry: RunningChat = { conversationIds: new Set(conversationIds), cancel };
  running = entry;
  return () => {
    if (running === entry) running = null;
  };
}

// Ends the running request when it belongs to the conversation, and refuses later stores
// under that id.
export function cancelChatOf(conversationId: string): void {
  deleted.add(conversationId);
  if (running?.conversationIds.has(conversationId)) {
    const { cancel } = running;
    running = null;
    cancel();
  }
}

export function isDeletedConversation(conversationId: string): boolean {
  return deleted.has(conversationId);
}

// Temporary ids of conversations stored since, so the chat view can tell that the current id
// changed only because its conversation was stored, and keep what it shows.
const storedIds = new Map<string, string>();

export function noteStoredConversation(temporaryId: string, storedId: string): void {
  storedIds.set(temporaryId, storedId);
}

export function storedIdOf(temporaryId: string): string | undefined {
  return storedIds.get(temporaryId);
}
