const EMPTY_ELEMENT = /<([A-Za-z][A-Za-z0-9]*)[^>]*><\/\1>/g;
const SELF_CLOSING_TAG = /<[A-Za-z][A-Za-z0-9]*[^>]*\/>/g;
const BLANK_RUN = /\n{3,}/g;
const FENCE_OPEN = /^ {0,3}(`{3,}|~{3,})/;
const BACKTICK_RUN = /`+/g;
const BLANK_LINE = /\n[ \t]*\n/;

function cleanProse(text: string): string {
  return text.replace(EMPTY_ELEMENT, '').replace(SELF_CLOSING_TAG, '').replace(BLANK_RUN, '\n\n');
}

// Prose between fences: inline code spans (a run of n backticks up to the next run of exactly
// n, within one paragraph) stay as they are; the rest is cleaned.
function cleanOutsideInlineCode(text: string): string {
  let out = '';
  let from = 0;
  BACKTICK_RUN.lastIndex = 0;
  for (let open = BACKTICK_RUN.exec(text); open; open = BACKTICK_RUN.exec(text)) {
    const run = open[0].length;
    let close: RegExpExecArray | null = null;
    for (let next = BACKTICK_RUN.exec(text); next; next = BACKTICK_RUN.exec(text)) {
      if (next[0].length === run) {
        close = next;
        break;
      }
    }
    const end = close ? close.index + run : -1;
    if (end < 0 || BLANK_LINE.test(text.slice(open.index, end))) {
      // No closing run in this paragraph: the backticks are plain text.
      BACKTICK_RUN.lastIndex = open.index + run;
      continue;
    }
    out += cleanProse(text.slice(from, open.index)) + text.slice(open.index, end);
    from = end;
    BACKTICK_RUN.lastIndex = end;
  }
  return out + cleanProse(text.slice(from));
}

export interface CleanedText {
  clean: string;
  // Where the last closed fenced block ends: nothing before it can change when text is appended.
  settled: number;
  settledClean: string;
}

// Fenced code blocks are kept as sent; an unclosed fence holds to the end of the text.
function cleanFrom(text: string): CleanedText {
  let clean = '';
  let settled = 0;
  let settledClean = '';
  let proseFrom = 0;
  let fence: { char: string; length: number } | null = null;
  let lineStart = 0;
  while (lineStart < text.length) {
    const newline = text.indexOf('\n', lineStart);
    const lineEnd = newline < 0 ? text.length : newline + 1;
    const line = text.slice(lineStart, newline < 0 ? text.length : newline);
    if (!fence) {
      const open = FENCE_OPEN.exec(line);
      if (open && !(open[1][0] === '`' && line.slice(open[0].length).includes('`'))) {
        clean += cleanOutsideInlineCode(text.slice(proseFrom, lineStart));
        proseFrom = lineStart;
        fence = { char: open[1][0], length: open[1].length };
      }
    } else if (newline >= 0 && lineStart > proseFrom) {
      const trimmed = line.trim();
      const closes =
        line.length - line.trimStart().length <= 3 &&
        trimmed.length >= fence.length &&
        [...trimmed].every((c) => c === fence!.char);
      if (closes) {
        clean += text.slice(proseFrom, lineEnd);
        proseFrom = lineEnd;
        fence = null;
        settled = lineEnd;
        settledClean = clean;
      }
    }
    lineStart = lineEnd;
  }
  const rest = text.slice(proseFrom);
  clean += fence ? rest : cleanOutsideInlineCode(rest);
  return { clean, settled, settledClean };
}

// Streamed answers carry stray empty markup and long blank runs; the chat shows them cleaned.
// Code, fenced or inline, is never touched: `<div></div>` in code is what the model meant.
export function cleanStreamText(text: string): string {
  return cleanFrom(text).clean;
}

// A streamed text kept raw beside its cleaned form, so each appended chunk re-cleans only the
// part after the last closed fenced block.
export interface StreamText {
  raw: string;
  clean: string;
  settled: number;
  settledClean: string;
}

export const EMPTY_STREAM_TEXT: StreamText = { raw: '', clean: '', settled: 0, settledClean: '' };

export function appendStreamText(text: StreamText, chunk: string): StreamText {
  const raw = text.raw + chunk;
  const tail = cleanFrom(raw.slice(text.settled));
  return {
    raw,
    clean: text.settledClean + tail.clean,
    settled: text.settled + tail.settled,
    settledClean: text.settledClean + tail.settledClean,
  };
}

export function streamTextOf(raw: string): StreamText {
  return appendStreamText(EMPTY_STREAM_TEXT, raw);
}
