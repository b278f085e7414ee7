import {
  forwardRef,
  useCallback,
  useEffect,
  useImperativeHandle,
  useLayoutEffect,
  useMemo,
  useRef,
  type WheelEvent,
} from 'react';
import type { ChatMessage } from '../../store/messageContents';
import { Icon } from '../shared/Icon';
import type { ChatTheme } from './chatTheme';
import { MessageItem } from './MessageItem';
import { useFrameValue } from './useFrameValue';

// How close to its end the list counts as being at its end.
const NEAR_END_PX = 24;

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
  const content = useRef<HTMLDivElement>(null);
  // A streamed answer replaces the live message at every frame; draw at most once per
  // animation frame (the loading bubble with it, so the two never disagree).
  const given = useMemo(() => ({ messages, isLoading }), [messages, isLoading]);
  const { messages: shown, isLoading: loadingShown } = useFrameValue(given);
  // The list keeps its end in view as it grows, until the user scrolls away from the end.
  const following = useRef(true);
  const scrollToBottom = useCallback(() => {
    following.current = true;
    const element = container.current;
    if (element) element.scrollTop = element.scrollHeight;
  }, []);
  useImperativeHandle(ref, () => ({ scrollToBottom }), [scrollToBottom]);

  // Followed once per frame, after layout, whatever drew into the list: nothing reads layout
  // while the frame's drawing is still going on.
  useEffect(() => {
    const element = container.current;
    const inner = content.current;
    if (!element || !inner || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(() => {
      if (following.current) element.scrollTop = element.scrollHeight;
    });
    observer.observe(inner);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  const onScroll = useCallback(() => {
    const element = container.current;
    if (!element) return;
    following.current =
      element.scrollHeight - element.scrollTop - element.clientHeight <= NEAR_END_PX;
  }, []);
  // Scrolling up stops following at once, before the scroll event of this move arrives.
  const onWheel = useCallback((event: WheelEvent<HTMLDivElement>) => {
    if (event.deltaY < 0) following.current = false;
  }, []);

  const shownCount = useRef(-1);
  useLayoutEffect(() => {
    if (shown.length !== shownCount.current) scrollToBottom();
    shownCount.current = shown.length;
  }, [shown, scrollToBottom]);

  return (
    <div className="chat-messages" ref={container} onScroll={onScroll} onWheel={onWheel}>
      <div className="chat-messages-content" ref={content}>
        {shown.length === 0 && !loadingShown && (
          <div className="empty-messages">
            <div className="empty-logo">WrenHaven</div>
            <div className="empty-slogan">做你想做的事</div>
          </div>
        )}
        {shown.map((message) => (
          <MessageItem
            key={message.id}
            message={message}
            theme={theme}
            onDelete={onDeleteMessage}
          />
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
    </div>
  );
});
