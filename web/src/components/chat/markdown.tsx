import { memo, useMemo } from 'react';
import { useCatchUp } from './useCatchUp';
import ReactMarkdown, { type Components } from 'react-markdown';
import remarkBreaks from 'remark-breaks';
import remarkGfm from 'remark-gfm';
import type { PluggableList } from 'unified';
import type { ChatTheme } from './chatTheme';
import { renderCode } from './CodeBlock';
import { splitMarkdownBlocks } from './markdownBlocks';
import { MarkdownLink } from './MarkdownLink';

export interface MarkdownSetup {
  plugins: PluggableList;
  components: Components;
}

// No raw-HTML plug-in: HTML in model output is shown as text.
function setup(plugins: PluggableList, theme: 'dark' | 'light'): MarkdownSetup {
  return { plugins, components: { code: renderCode(theme), a: MarkdownLink } };
}

const FULL = {
  dark: setup([remarkGfm, remarkBreaks], 'dark'),
  light: setup([remarkGfm, remarkBreaks], 'light'),
};
const BREAKS = { dark: setup([remarkBreaks], 'dark'), light: setup([remarkBreaks], 'light') };

export function fullSetup(theme: ChatTheme): MarkdownSetup {
  return theme === 'dark' ? FULL.dark : FULL.light;
}

export function breaksSetup(theme: ChatTheme): MarkdownSetup {
  return theme === 'dark' ? BREAKS.dark : BREAKS.light;
}

const Block = memo(function Block({ text, setup }: { text: string; setup: MarkdownSetup }) {
  return (
    <ReactMarkdown remarkPlugins={setup.plugins} components={setup.components}>
      {text}
    </ReactMarkdown>
  );
});

// A growing text parses only its last piece again; the pieces before it keep their drawing.
// When text arrives faster than it can be drawn, the new pieces are drawn over several frames.
function Blocks({ text, setup }: { text: string; setup: MarkdownSetup }) {
  const blocks = useMemo(() => splitMarkdownBlocks(text), [text]);
  const count = useCatchUp(blocks);
  return (
    <>
      {blocks.slice(0, count).map((block, index) => (
        <Block key={index} text={block} setup={setup} />
      ))}
    </>
  );
}

interface MarkdownProps {
  text: string;
  theme: ChatTheme;
}

// Answers and reasoning: tables, task lists and the rest of GFM, single line feeds as breaks.
export function FullMarkdown({ text, theme }: MarkdownProps) {
  return <Blocks text={text} setup={fullSetup(theme)} />;
}

// Thinking and tool results: line feeds as breaks, nothing more.
export function BreaksMarkdown({ text, theme }: MarkdownProps) {
  return <Blocks text={text} setup={breaksSetup(theme)} />;
}
