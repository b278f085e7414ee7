import { renderToStaticMarkup } from 'react-dom/server';
import { Prism as SyntaxHighlighter } from 'react-syntax-highlighter';
import { oneDark, oneLight } from 'react-syntax-highlighter/dist/esm/styles/prism';
import { describe, expect, it } from 'vitest';
import { renderHighlightRows } from './highlightRows';

const SAMPLES: [string, string][] = [
  ['ts', 'export function f(a: number[]): number {\n  return a.length; // <div>x</div>\n}'],
  ['tsx', 'const x = <App title={`a ${b}`} />;'],
  ['python', 'def f(items):\n    """Doc."""\n    return [i * 2 for i in items if i % 2 == 0]'],
  ['rust', 'fn f(x: &[i64]) -> i64 { x.iter().sum() }'],
  ['bash', 'for f in *.ts; do grep -n "x" "$f" | head -n 5; done'],
  ['css', '.a > .b:hover { color: #fff; background: url(x.png) }'],
  ['markdown', '# T\n\n**b** [l](http://x) `c`'],
  ['json', '{"a": [1, null, true], "b": "s"}'],
  ['diff', '- old\n+ new'],
  ['nosuchlanguage', 'plain <text>'],
];

describe('highlighted rows', () => {
  it.each(SAMPLES)(
    'draw %s exactly as the highlighter itself does, in both themes',
    (language, code) => {
      for (const style of [oneDark, oneLight]) {
        const draw = (renderer?: typeof renderHighlightRows) =>
          renderToStaticMarkup(
            <SyntaxHighlighter
              language={language}
              style={style}
              PreTag="div"
              renderer={renderer}
              wrapLines={false}
            >
              {code}
            </SyntaxHighlighter>,
          );
        const own = draw(renderHighlightRows);
        expect(own).toBe(draw());
        expect(own).toContain('style=');
      }
    },
  );
});
