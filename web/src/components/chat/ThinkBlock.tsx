import { memo, useState } from 'react';
import type { ChatTheme } from './chatTheme';
import { BreaksMarkdown } from './markdown';

const THINK_TAG = /<\/?(?:think|thinking)>/g;

export function stripThinkTags(content: string): string {
  return content.replace(THINK_TAG, '');
}

export interface ThinkBlockProps {
  content?: string;
  // While the reasoning streams: its pieces, tags already taken out, in place of `content`.
  pieces?: string[];
  theme: ChatTheme;
}

export const ThinkBlock = memo(function ThinkBlock({ content, pieces, theme }: ThinkBlockProps) {
  const [open, setOpen] = useState(false);
  return (
    <div className="think-block">
      <div className="think-header" onClick={() => setOpen((was) => !was)}>
        <span className="think-title">思考过程</span>
        <span className={'think-arrow' + (open ? ' expanded' : '')}>▼</span>
      </div>
      {open && (
        <div className="think-content">
          {pieces ? (
            <BreaksMarkdown pieces={pieces} theme={theme} />
          ) : (
            <BreaksMarkdown text={stripThinkTags(content ?? '')} theme={theme} />
          )}
        </div>
      )}
    </div>
  );
});
