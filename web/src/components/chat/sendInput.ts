import { toChatAttachment } from '../../services/chatAttachments';
import type { ChatAttachment } from '../../types/backend';
import type { ContextTag, InputAttachment } from '../../types/chat';

const TITLE_LENGTH = 20;

// A new conversation is named after its first message: the trimmed text, cut at 20 UTF-16
// code units.
export function titleFromText(text: string): string {
  const trimmed = text.trim();
  return trimmed.length > TITLE_LENGTH ? trimmed.slice(0, TITLE_LENGTH) + '...' : trimmed;
}

// The text the agent receives: unreadable references as [name] first, then the text of every
// attached file as a block in front of it all.
export function assembleInput(
  text: string,
  contexts: ContextTag[],
  attachments: InputAttachment[],
): string {
  let input = text;
  if (contexts.length > 0) {
    input = contexts.map((tag) => '[' + tag.name + ']').join(' ') + '\n\n' + input;
  }
  const blocks = attachments
    .filter((attachment) => attachment.type !== 'image')
    .map((file) => '--- 文件: ' + file.name + ' ---\n' + file.content + '\n---');
  if (blocks.length > 0) input = blocks.join('\n\n') + '\n\n' + input;
  return input;
}

export function requestAttachments(attachments: InputAttachment[]): ChatAttachment[] | undefined {
  return attachments.length > 0 ? attachments.map(toChatAttachment) : undefined;
}
