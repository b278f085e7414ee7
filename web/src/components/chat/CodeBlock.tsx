import { memo, type ComponentPropsWithoutRef } from 'react';
import type { ExtraProps } from 'react-markdown';
import { Prism as SyntaxHighlighter } from 'react-syntax-highlighter';
import { oneDark, oneLight } from 'react-syntax-highlighter/dist/esm/styles/prism';
import type { ChatTheme } from './chatTheme';
import { renderHighlightRows } from './highlightRows';

const LANGUAGE = /language-(\w+)/;
// Past this a block is drawn as plain code: highlighting costs many times what the text does.
export const HIGHLIGHT_CHARS = 6_000;

interface HighlightedProps {
  language: string;
  code: string;
  theme: ChatTheme;
  rest: Record<string, unknown>;
}

// Highlighting is the costly part of an answer; a block whose text did not change is not
// highlighted again while the answer around it grows.
const Highlighted = memo(
  function Highlighted({ language, code, theme, rest }: HighlightedProps) {
    return (
      <SyntaxHighlighter
        {...rest}
        style={theme === 'dark' ? oneDark : oneLight}
        language={language}
        PreTag="div"
        renderer={renderHighlightRows}
        wrapLines={false}
      >
        {code}
      </SyntaxHighlighter>
    );
  },
  (a, b) => a.language === b.language && a.code === b.code && a.theme === b.theme,
);

type CodeProps = ComponentPropsWithoutRef<'code'> & ExtraProps;

// Fenced code with a language is highlighted; inline code, fences without one and long blocks
// stay plain.
export function renderCode(theme: ChatTheme) {
  return function Code({ node: _node, className, children, ...rest }: CodeProps) {
    const match = LANGUAGE.exec(className ?? '');
    const code = match ? String(children ?? '').replace(/\n$/, '') : '';
    if (match && code.length <= HIGHLIGHT_CHARS) {
      return <Highlighted language={match[1]} code={code} theme={theme} rest={rest} />;
    }
    return <code className={className}>{children}</code>;
  };
}
