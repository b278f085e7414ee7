import { createElement, type CSSProperties, type ReactNode } from 'react';
import type { SyntaxHighlighterProps } from 'react-syntax-highlighter';

type RendererProps = Parameters<NonNullable<SyntaxHighlighterProps['renderer']>>[0];
type HighlightNode = RendererProps['rows'][number];
type Stylesheet = RendererProps['stylesheet'];

interface TokenLook {
  className: string | undefined;
  style: CSSProperties;
}

// Every order of every subset of the names, shortest first: the selectors a token's style is
// merged from, later ones winning (at most four names count, as in the highlighter).
function combinations(names: string[]): string[] {
  const out: string[] = [];
  const walk = (prefix: string[], rest: string[], size: number) => {
    if (prefix.length === size) {
      out.push(prefix.join('.'));
      return;
    }
    rest.forEach((name, i) =>
      walk([...prefix, name], [...rest.slice(0, i), ...rest.slice(i + 1)], size),
    );
  };
  for (let size = 1; size <= names.length; size++) walk([], names, size);
  return out;
}

// A token's class names and inline style, as the highlighter's own renderer makes them, but
// worked out once per stylesheet and class list: its own renderer goes over every selector of
// the stylesheet for every token, which made a small code block cost tens of milliseconds.
const looks = new WeakMap<
  Stylesheet,
  { selectorNames: Set<string>; byClass: Map<string, TokenLook> }
>();

function tokenLook(classNames: string[], stylesheet: Stylesheet): TokenLook {
  let sheet = looks.get(stylesheet);
  if (!sheet) {
    const selectorNames = new Set<string>();
    for (const selector of Object.keys(stylesheet))
      for (const name of selector.split('.')) selectorNames.add(name);
    sheet = { selectorNames, byClass: new Map() };
    looks.set(stylesheet, sheet);
  }
  const key = classNames.join(' ');
  let look = sheet.byClass.get(key);
  if (!look) {
    const kept = classNames.includes('token') ? ['token'] : [];
    for (const name of classNames) if (!sheet.selectorNames.has(name)) kept.push(name);
    const own = classNames.filter((name) => name !== 'token');
    let style: CSSProperties = {};
    for (const selector of own.length <= 1 ? own : combinations(own.slice(0, 4)))
      style = { ...style, ...stylesheet[selector] };
    look = { className: kept.join(' ') || undefined, style };
    sheet.byClass.set(key, look);
  }
  return look;
}

function renderNode(node: HighlightNode, stylesheet: Stylesheet, key: string): ReactNode {
  if (node.type === 'text') return node.value;
  if (!node.tagName) return undefined;
  const properties: { className?: string[]; style?: CSSProperties } = node.properties ?? {};
  const look = tokenLook(properties.className ?? [], stylesheet);
  const style = properties.style ? { ...properties.style, ...look.style } : look.style;
  const children = (node.children ?? []).map((child, i) =>
    renderNode(child, stylesheet, key + '-' + i),
  );
  return createElement(
    node.tagName,
    { key, ...properties, className: look.className, style },
    children,
  );
}

// The highlighter's rows with inline styles, drawn the same as by its default renderer.
export function renderHighlightRows({ rows, stylesheet }: RendererProps): ReactNode {
  return rows.map((row, i) => renderNode(row, stylesheet, 'code-segment-' + i));
}
