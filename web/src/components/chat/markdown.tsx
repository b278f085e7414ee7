import ReactMarkdown, { type Components } from 'react-markdown';
import remarkBreaks from 'remark-breaks';
import remarkGfm from 'remark-gfm';
import type { ChatTheme } from './chatTheme';
import { renderCode } from './CodeBlock';
import { MarkdownLink } from './MarkdownLink';

// No raw-HTML plug-in: HTML in model output is shown as text.
const FULL_PLUGINS = [remarkGfm, remarkBreaks];
const BREAKS_PLUGINS = [remarkBreaks];

const COMPONENTS: Record<'dark' | 'light', Components> = {
  dark: { code: renderCode('dark'), a: MarkdownLink },
  light: { code: renderCode('light'), a: MarkdownLink },
};

function componentsFor(theme: ChatTheme): Components {
  return theme === 'dark' ? COMPONENTS.dark : COMPONENTS.light;
}

interface MarkdownProps {
  text: string;
  theme: ChatTheme;
}

// Answers and reasoning: tables, task lists and the rest of GFM, single line feeds as breaks.
export function FullMarkdown({ text, theme }: MarkdownProps) {
  return (
    <ReactMarkdown remarkPlugins={FULL_PLUGINS} components={componentsFor(theme)}>
      {text}
    </ReactMarkdown>
  );
}

// Thinking and tool results: line feeds as breaks, nothing more.
export function BreaksMarkdown({ text, theme }: MarkdownProps) {
  return (
    <ReactMarkdown remarkPlugins={BREAKS_PLUGINS} components={componentsFor(theme)}>
      {text}
    </ReactMarkdown>
  );
}
