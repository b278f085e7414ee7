// Tells the conversation list that a conversation's stored messages changed, so its count can
// follow without the list polling the database.
type Listener = (conversationId: string) => void;

const listeners = new Set<Listener>();

export function onMessagesChanged(listener: Listener): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function notifyMessagesChanged(conversationId: string): void {
  for (const listener of listeners) listener(conversationId);
}
