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

// Pieces drawn in groups: a drawing of a long answer then goes over its groups, not over
// every piece, and a group whose pieces did not change is not drawn again.
const GROUP = 32;

interface GroupProps {
  pieces: string[];
  from: number;
  to: number;
  setup: MarkdownSetup;
}

function sameGroup(a: GroupProps, b: GroupProps): boolean {
  if (a.from !== b.from || a.to !== b.to || a.setup !== b.setup) return false;
  if (a.pieces === b.pieces) return true;
  for (let i = a.from; i < a.to; i++) if (a.pieces[i] !== b.pieces[i]) return false;
  return true;
}

const Group = memo(function Group({ pieces, from, to, setup }: GroupProps) {
  const blocks = [];
  for (let i = from; i < to; i++) blocks.push(<Block key={i} text={pieces[i]} setup={setup} />);
  return <>{blocks}</>;
}, sameGroup);

// A growing text parses only its last piece again; the pieces before it keep their drawing.
// When text arrives faster than it can be drawn, the new pieces are drawn over several frames.
// A streaming answer comes as pieces already; its text is then never read.
function Blocks({ text, pieces, setup }: MarkdownProps & { setup: MarkdownSetup }) {
  const blocks = useMemo(
    () => pieces ?? splitMarkdownBlocks(text ?? ''),
    [pieces, pieces ? undefined : text],
  );
  const count = useCatchUp(blocks, !!pieces);
  const groups = [];
  for (let from = 0; from < count; from += GROUP) {
    const to = Math.min(count, from + GROUP);
    groups.push(<Group key={from} pieces={blocks} from={from} to={to} setup={setup} />);
  }
  return <>{groups}</>;
}

interface MarkdownProps {
  text?: string;
  pieces?: string[];
}

// Answers and reasoning: tables, task lists and the rest of GFM, single line feeds as breaks.
export function FullMarkdown({ text, pieces, theme }: MarkdownProps & { theme: ChatTheme }) {
  return <Blocks text={text} pieces={pieces} setup={fullSetup(theme)} />;
}

// Thinking and tool results: line feeds as breaks, nothing more.
export function BreaksMarkdown({ text, pieces, theme }: MarkdownProps & { theme: ChatTheme }) {
  return <Blocks text={text} pieces={pieces} setup={breaksSetup(theme)} />;
}
