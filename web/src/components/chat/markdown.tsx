import { memo, useMemo, useRef } from 'react';
import { useCatchUp } from './useCatchUp';
import ReactMarkdown, { type Components } from 'react-markdown';
import remarkBreaks from 'remark-breaks';
import remarkGfm from 'remark-gfm';
import type { PluggableList } from 'unified';
import type { ChatTheme } from './chatTheme';
import { renderCode } from './CodeBlock';
import { TEXT_BOUND_CHARS, beyondBound, plainChunks } from './markdownBounds';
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

// One drawing unit: a piece of Markdown, or a chunk of a text too costly for it, shown plain.
interface Unit {
  text: string;
  plain: boolean;
}

const Block = memo(function Block({ unit, setup }: { unit: Unit; setup: MarkdownSetup }) {
  if (unit.plain) return <div className="md-plain">{unit.text}</div>;
  return (
    <ReactMarkdown remarkPlugins={setup.plugins} components={setup.components}>
      {unit.text}
    </ReactMarkdown>
  );
});

function unitsOf(piece: string, plain: boolean, before?: { piece: string; units: Unit[] }): Unit[] {
  if (!plain && beyondBound(piece) === null) return [{ text: piece, plain: false }];
  // A plain piece that grew keeps its chunks but the last, so they are not drawn again.
  let kept: Unit[] = [];
  let from = 0;
  if (before && before.units[0]?.plain && piece.startsWith(before.piece)) {
    kept = before.units.slice(0, -1);
    for (const unit of kept) from += unit.text.length;
  }
  return kept.concat(plainChunks(piece.slice(from)).map((text) => ({ text, plain: true })));
}

// The pieces as drawing units, each piece checked before the parser sees it. A piece that did
// not change keeps its units, so a growing text checks only what changed.
function useUnits(pieces: string[]): Unit[] {
  const kept = useRef({ pieces: [] as string[], units: [] as Unit[][], whole: false });
  return useMemo(() => {
    let total = 0;
    for (const piece of pieces) total += piece.length;
    const whole = total > TEXT_BOUND_CHARS;
    const before = kept.current;
    const units = pieces.map((piece, i) => {
      if (before.whole !== whole || i >= before.pieces.length) return unitsOf(piece, whole);
      if (before.pieces[i] === piece) return before.units[i];
      return unitsOf(piece, whole, { piece: before.pieces[i], units: before.units[i] });
    });
    kept.current = { pieces, units, whole };
    return units.flat();
  }, [pieces]);
}

// Units drawn in groups: a drawing of a long answer then goes over its groups, not over
// every unit, and a group whose units did not change is not drawn again.
const GROUP = 32;

interface GroupProps {
  units: Unit[];
  from: number;
  to: number;
  setup: MarkdownSetup;
}

function sameGroup(a: GroupProps, b: GroupProps): boolean {
  if (a.from !== b.from || a.to !== b.to || a.setup !== b.setup) return false;
  if (a.units === b.units) return true;
  for (let i = a.from; i < a.to; i++) if (a.units[i] !== b.units[i]) return false;
  return true;
}

const Group = memo(function Group({ units, from, to, setup }: GroupProps) {
  const blocks = [];
  for (let i = from; i < to; i++) blocks.push(<Block key={i} unit={units[i]} setup={setup} />);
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
  const units = useUnits(blocks);
  const count = useCatchUp(units, !!pieces);
  const groups = [];
  for (let from = 0; from < count; from += GROUP) {
    const to = Math.min(count, from + GROUP);
    groups.push(<Group key={from} units={units} from={from} to={to} setup={setup} />);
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
