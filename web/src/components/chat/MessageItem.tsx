import { memo, useEffect, useRef, useState } from 'react';
import type { ChatMessage, ContentItem } from '../../store/messageContents';
import { Icon } from '../shared/Icon';
import type { ChatTheme } from './chatTheme';
import { ContentItemView } from './ContentItemView';
import { MetadataLine } from './MetadataLine';

const COPIED_MS = 1_500;

// What the copy button puts on the clipboard: every non-empty item text, one per line.
export function messageCopyText(message: ChatMessage): string {
  return message.contents
    .map((item) => item.text)
    .filter((text) => !!text)
    .join('\n');
}

// Items keyed by their type and their place among items of that type: a tool call added before
// the answer of a streaming message must not make the answer's drawing start over.
export function itemKeys(items: ContentItem[]): string[] {
  const seen = new Map<string, number>();
  return items.map((item) => {
    const n = seen.get(item.type) ?? 0;
    seen.set(item.type, n + 1);
    return item.type + '-' + n;
  });
}

export interface MessageItemProps {
  message: ChatMessage;
  theme: ChatTheme;
  onDelete: (id: number) => void;
}

export const MessageItem = memo(function MessageItem({
  message,
  theme,
  onDelete,
}: MessageItemProps) {
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout>>();
  useEffect(() => () => clearTimeout(timer.current), []);

  const copy = () => {
    navigator.clipboard?.writeText(messageCopyText(message)).then(
      () => {
        setCopied(true);
        clearTimeout(timer.current);
        timer.current = setTimeout(() => setCopied(false), COPIED_MS);
      },
      () => undefined,
    );
  };

  return (
    <div className={'message ' + message.role.toLowerCase()}>
      <div className="message-bubble">
        <div className="message-text">
          {itemKeys(message.contents).map((key, index) => (
            <ContentItemView key={key} item={message.contents[index]} theme={theme} />
          ))}
        </div>
      </div>
      <div className="message-footer">
        <span className="message-time">{message.timestamp}</span>
        <div className="message-actions">
          <button className="message-action-btn" title="复制" onClick={copy}>
            <Icon name={copied ? 'check' : 'copy'} size={12} />
          </button>
          <button className="message-action-btn" title="删除" onClick={() => onDelete(message.id)}>
            <Icon name="delete" size={12} />
          </button>
        </div>
        <MetadataLine metadata={message.metadata} />
      </div>
    </div>
  );
});
