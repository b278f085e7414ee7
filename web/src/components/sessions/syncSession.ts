import { DEFAULT_CLI_PORT, backendHttpUrl } from '../../services/backendAddress';
import { localTimeOfDay, itemsContents, notifyMessagesChanged, replaceMessages } from '../../store';
import type { RemoteMessage } from '../../types/backend';

// Fetches a conversation's messages from the back end and puts them in place of the local
// ones. The old history is replaced in one transaction, so a failure leaves it as it was.
export async function syncSession(conversationId: string, backendPort?: number | null) {
  try {
    const port = backendPort ?? DEFAULT_CLI_PORT;
    const url = backendHttpUrl(
      port,
      '/chat/messages?sessionId=' + encodeURIComponent(conversationId),
    );
    const reply = await fetch(url);
    if (!reply.ok) {
      console.warn('[SyncSession] Failed:', conversationId, 'status ' + reply.status);
      return;
    }
    const body: unknown = await reply.json();
    const data =
      typeof body === 'object' && body !== null && 'data' in body
        ? (body as { data: unknown }).data
        : body;
    if (!Array.isArray(data) || data.length === 0) return;
    const records = (data as RemoteMessage[]).map((message) => ({
      role: (typeof message?.role === 'string' && message.role
        ? message.role.toUpperCase()
        : 'USER') as 'USER',
      timestamp: localTimeOfDay(),
      contents: itemsContents([{ type: 'TEXT', text: String(message?.content ?? '') }]),
    }));
    await replaceMessages(conversationId, records);
    notifyMessagesChanged(conversationId);
    console.log('[SyncSession] Replaced', records.length, 'messages of', conversationId);
  } catch (error) {
    console.error('[SyncSession] Failed:', conversationId, error);
  }
}
