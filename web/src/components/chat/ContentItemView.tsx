import { memo } from 'react';
import type { ContentItem } from '../../store/messageContents';
import { ActionBlock } from './ActionBlock';
import type { ChatTheme } from './chatTheme';
import { FullMarkdown } from './markdown';
import { ThinkBlock } from './ThinkBlock';

export interface ContentItemViewProps {
  item: ContentItem;
  theme: ChatTheme;
}

export const ContentItemView = memo(function ContentItemView({
  item,
  theme,
}: ContentItemViewProps) {
  switch (item.type) {
    case 'THINK':
      // a streaming text is drawn from its pieces; reading its text would put it together
      return item.pieces ? (
        <ThinkBlock pieces={item.pieces} theme={theme} />
      ) : (
        <ThinkBlock content={item.text} theme={theme} />
      );
    case 'ACTION':
      return (
        <ActionBlock
          text={item.text ?? ''}
          toolName={item.toolName}
          args={item.args}
          theme={theme}
        />
      );
    case 'REASON':
      return (
        <div className="content-item reason-item">
          <div className="reason-header">
            <span className="reason-icon">🧠</span>
            <span className="reason-label">推理</span>
          </div>
          <div className="reason-content">
            <FullMarkdown text={item.text} theme={theme} />
          </div>
        </div>
      );
    case 'ERROR':
      return (
        <div className="content-item error-item">
          <span className="error-icon">❌</span>
          <span className="error-text">{item.text}</span>
        </div>
      );
    default:
      return (
        <div className="content-item text-item">
          {item.pieces ? (
            <FullMarkdown pieces={item.pieces} theme={theme} />
          ) : (
            <FullMarkdown text={item.text} theme={theme} />
          )}
        </div>
      );
  }
});
