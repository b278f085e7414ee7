import type { ChatAttachment } from '../types/backend';

// What the chat input holds for one attachment: images as data URLs, other files as text.
export interface AttachmentSource {
  name: string;
  type: 'image' | 'text';
  content: string;
}

const DATA_URL = /^data:([^;]*);base64,([\s\S]+)$/;

export function toChatAttachment(source: AttachmentSource): ChatAttachment {
  if (source.type !== 'image') {
    return { type: 'file', name: source.name, data: source.content, mimeType: 'text/plain' };
  }
  const match = DATA_URL.exec(source.content);
  return match
    ? { type: 'image', name: source.name, data: match[2], mimeType: match[1] }
    : { type: 'image', name: source.name, data: source.content, mimeType: 'image/png' };
}
