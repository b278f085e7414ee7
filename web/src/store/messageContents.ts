import type { MessageRole } from './records';

export type ContentType = 'THINK' | 'ACTION' | 'REASON' | 'TEXT' | 'ERROR';

export interface ContentItem {
  type: ContentType;
  text: string;
  toolName?: string;
  args?: unknown;
  // A streaming answer's Markdown pieces, drawn in place of the text (never stored).
  pieces?: string[];
}

export interface MessageMetadata {
  modelName?: string;
  totalTokens?: number;
  elapsedMs?: number;
}

export interface ChatMessage {
  id: number;
  role: MessageRole;
  timestamp: string;
  contents: ContentItem[];
  metadata?: MessageMetadata;
}

// The local time of day in the web view's default format, as messages carry it.
export function localTimeOfDay(date: Date = new Date()): string {
  return date.toLocaleTimeString();
}

// Stored form of user, error and downloaded messages: the array of items.
export function itemsContents(items: ContentItem[]): string {
  return JSON.stringify(items);
}

// Stored form of an assistant message completed from a stream.
export function assistantContents(items: ContentItem[], metadata: MessageMetadata): string {
  return JSON.stringify({ items, metadata });
}

function toItem(raw: unknown): ContentItem | null {
  if (typeof raw !== 'object' || raw === null) return null;
  const source = raw as Record<string, unknown>;
  const item: ContentItem = {
    type: String(source.type ?? '').toUpperCase() as ContentType,
    text: typeof source.text === 'string' ? source.text : String(source.text ?? ''),
  };
  if (source.toolName !== undefined) item.toolName = String(source.toolName);
  if ('args' in source) item.args = source.args;
  return item;
}

function toMetadata(raw: unknown): MessageMetadata | undefined {
  if (typeof raw !== 'object' || raw === null || Array.isArray(raw)) return undefined;
  return raw as MessageMetadata;
}

// Reads a stored row back into the message the view shows, under the given list id.
export function toChatMessage(
  row: { role: string; timestamp?: string; contents: unknown },
  id: number,
): ChatMessage {
  let parsed: unknown = row.contents;
  if (typeof parsed === 'string') {
    try {
      parsed = JSON.parse(parsed);
    } catch {
      // A row that is not JSON still shows its text rather than vanishing.
      parsed = [{ type: 'TEXT', text: parsed }];
    }
  }
  let rawItems: unknown = [];
  let metadata: MessageMetadata | undefined;
  if (Array.isArray(parsed)) {
    rawItems = parsed;
  } else if (typeof parsed === 'object' && parsed !== null) {
    const wrapped = parsed as { items?: unknown; metadata?: unknown };
    rawItems = Array.isArray(wrapped.items) ? wrapped.items : [];
    metadata = toMetadata(wrapped.metadata);
  }
  const contents = (rawItems as unknown[])
    .map(toItem)
    .filter((item): item is ContentItem => item !== null);
  const message: ChatMessage = {
    id,
    role: String(row.role ?? '').toUpperCase() as MessageRole,
    timestamp: row.timestamp || localTimeOfDay(),
    contents,
  };
  if (metadata) message.metadata = metadata;
  return message;
}
