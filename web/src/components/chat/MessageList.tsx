import {
  forwardRef,
  useCallback,
  useImperativeHandle,
  useLayoutEffect,
  useMemo,
  useRef,
} from 'react';
import type { ChatMessage } from '../../store/messageContents';
import { Icon } from '../shared/Icon';
import type { ChatTheme } from './chatTheme';
import { MessageItem } from './MessageItem';
import { useFrameValue } from './useFrameValue';

export interface MessageListHandle {
  scrollToBottom: () => void;
}

export interface MessageListProps {
  messages: ChatMessage[];
  isLoading: boolean;
  theme: ChatTheme;
  onDeleteMessage: (id: number) => void;
}

export const MessageList = forwardRef<MessageListHandle, MessageListProps>(function MessageList(
  { messages, isLoading, theme, onDeleteMessage },
  ref,
) {
  const container = useRef<HTMLDivElement>(null);
  // A streamed answer replaces the live message at every frame; draw at most once per
  // animation frame (the loading bubble with it, so the two never disagree).
  const given = useMemo(() => ({ messages, isLoading }), [messages, isLoading]);
  const { messages: shown, isLoading: loadingShown } = useFrameValue(given);
  // A scroll asked for before the newest messages are drawn is done again once they are.
  const scrollWanted = useRef(false);
  const scrollNow = useCallback(() => {
    const element = container.current;
    if (element) element.scrollTop = element.scrollHeight;
  }, []);
  const scrollToBottom = useCallback(() => {
    scrollWanted.current = true;
    scrollNow();
  }, [scrollNow]);
  useImperativeHandle(ref, () => ({ scrollToBottom }), [scrollToBottom]);

  const shownCount = useRef(-1);
  useLayoutEffect(() => {
    if (shown.length !== shownCount.current || scrollWanted.current) scrollNow();
    shownCount.current = shown.length;
    if (shown === messages) scrollWanted.current = false;
  }, [shown, messages, scrollNow]);

  return (
    <div className="chat-messages" ref={container}>
      {shown.length === 0 && !loadingShown && (
        <div className="empty-messages">
          <div className="empty-logo">WrenHaven</div>
          <div className="empty-slogan">做你想做的事</div>
        </div>
      )}
      {shown.map((message) => (
        <MessageItem key={message.id} message={message} theme={theme} onDelete={onDeleteMessage} />
      ))}
      {loadingShown && (
        <div className="message assistant loading">
          <div className="message-header">
            <Icon name="bot" size={12} />
            <span className="message-role">助手</span>
          </div>
          <div className="loading-indicator">
            <span />
            <span />
            <span />
          </div>
        </div>
      )}
    </div>
  );
});
