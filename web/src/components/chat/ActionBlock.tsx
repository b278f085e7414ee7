import { memo, useState } from 'react';
import { actionTitle } from './actionTitle';
import type { ChatTheme } from './chatTheme';
import { BreaksMarkdown } from './markdown';

export interface ActionBlockProps {
  text: string;
  toolName?: string;
  args?: unknown;
  theme: ChatTheme;
}

export const ActionBlock = memo(function ActionBlock({
  text,
  toolName,
  args,
  theme,
}: ActionBlockProps) {
  const [open, setOpen] = useState(false);
  return (
    <div className="action-block">
      <div className="action-block-header" onClick={() => setOpen((was) => !was)}>
        <span className="action-block-icon">⚡</span>
        <span className="action-block-title" title={toolName || undefined}>
          {actionTitle(toolName, args)}
        </span>
        <span className={'action-block-arrow' + (open ? ' expanded' : '')}>▼</span>
      </div>
      {open && (
        <div className="action-block-content">
          <div className="action-block-result">
            {text ? <BreaksMarkdown text={text} theme={theme} /> : '执行完成'}
          </div>
        </div>
      )}
    </div>
  );
});
