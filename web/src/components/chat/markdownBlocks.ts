const FENCE = /^ {0,3}(`{3,}|~{3,})/;
// Link reference definitions and footnotes reach across blocks: such a text stays whole.
const DEFINITION = /^ {0,3}\[[^\]\n]+\]:/m;

// Splits Markdown into top-level pieces that render the same one by one, so that a growing
// answer redraws only its last piece. A piece starts at a line that begins at the margin after a
// blank line, outside fenced code; indented lines (code, list continuations) never start one.
export function splitMarkdownBlocks(text: string): string[] {
  if (DEFINITION.test(text)) return [text];
  const blocks: string[] = [];
  let start = 0;
  let fence: string | null = null;
  let previousBlank = false;
  let at = 0;
  while (at <= text.length) {
    const end = text.indexOf('\n', at);
    const lineEnd = end < 0 ? text.length : end;
    const line = text.slice(at, lineEnd);
    if (fence !== null) {
      const close = FENCE.exec(line);
      if (
        close &&
        close[1][0] === fence[0] &&
        close[1].length >= fence.length &&
        line.slice(close[0].length).trim() === ''
      ) {
        fence = null;
      }
      previousBlank = false;
    } else {
      const startsAtMargin = line.length > 0 && !/\s/.test(line[0]);
      if (previousBlank && startsAtMargin && at > start) {
        blocks.push(text.slice(start, at));
        start = at;
      }
      const open = FENCE.exec(line);
      if (open && !(open[1][0] === '`' && line.slice(open[0].length).includes('`'))) {
        fence = open[1];
      }
      previousBlank = line.trim() === '';
    }
    if (end < 0) break;
    at = end + 1;
  }
  if (start < text.length || blocks.length === 0) blocks.push(text.slice(start));
  return blocks;
}
