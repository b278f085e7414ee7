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
  // Up to here nothing can change when text is appended: the end of the last closed fenced
  // block, or the start of a paragraph after a blank line with no tag left open before it.
  settled: number;
  settledClean: string;
}

const OPEN_ANGLE = /<[A-Za-z]/g;

// Whether a line leaves a "<tag" without its ">", given how the lines before it left it.
function tagOpenAfter(line: string, open: boolean): boolean {
  let state = open;
  let from = 0;
  for (;;) {
    if (state) {
      const close = line.indexOf('>', from);
      if (close < 0) return true;
      state = false;
      from = close + 1;
    }
    OPEN_ANGLE.lastIndex = from;
    const next = OPEN_ANGLE.exec(line);
    if (!next) return false;
    state = true;
    from = next.index + 1;
  }
}

// Fenced code blocks are kept as sent; an unclosed fence holds to the end of the text.
function cleanFrom(text: string): CleanedText {
  let clean = '';
  let settled = 0;
  let settledClean = '';
  let proseFrom = 0;
  let fence: { char: string; length: number } | null = null;
  let tagOpen = false;
  let previousBlank = false;
  let lineStart = 0;
  while (lineStart < text.length) {
    const newline = text.indexOf('\n', lineStart);
    const lineEnd = newline < 0 ? text.length : newline + 1;
    const line = text.slice(lineStart, newline < 0 ? text.length : newline);
    if (!fence) {
      if (previousBlank && !tagOpen && lineStart > proseFrom && line.length > 0) {
        // A new paragraph: what came before is cleaned for good.
        clean += cleanOutsideInlineCode(text.slice(proseFrom, lineStart));
        proseFrom = lineStart;
        settled = lineStart;
        settledClean = clean;
      }
      const open = FENCE_OPEN.exec(line);
      if (open && !(open[1][0] === '`' && line.slice(open[0].length).includes('`'))) {
        clean += cleanOutsideInlineCode(text.slice(proseFrom, lineStart));
        proseFrom = lineStart;
        fence = { char: open[1][0], length: open[1].length };
        tagOpen = false;
      } else {
        tagOpen = tagOpenAfter(line, tagOpen);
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
    previousBlank = newline >= 0 && line.trim() === '';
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

// A streamed text as its settled cleaned part and the raw text after it, so an appended chunk
// costs only the unsettled tail: no step ever copies the whole answer.
export interface StreamText {
  settledClean: string;
  // Raw characters settled so far, and the raw text after them.
  settled: number;
  tail: string;
  tailClean: string;
  // The cleaned text the append that made this value settled, for those who follow the text
  // piece by piece.
  justSettled: string;
}

export const EMPTY_STREAM_TEXT: StreamText = {
  settledClean: '',
  settled: 0,
  tail: '',
  tailClean: '',
  justSettled: '',
};

export function appendStreamText(text: StreamText, chunk: string): StreamText {
  if (!chunk) return text;
  const tail = text.tail + chunk;
  const cleaned = cleanFrom(tail);
  if (cleaned.settled === 0) return { ...text, tail, tailClean: cleaned.clean, justSettled: '' };
  return {
    settledClean: text.settledClean + cleaned.settledClean,
    settled: text.settled + cleaned.settled,
    tail: tail.slice(cleaned.settled),
    tailClean: cleaned.clean.slice(cleaned.settledClean.length),
    justSettled: cleaned.settledClean,
  };
}

export const streamTextClean = (text: StreamText): string => text.settledClean + text.tailClean;

// Whether appending changed what shows; settling always adds something visible.
export const streamTextChanged = (before: StreamText, after: StreamText): boolean =>
  after.settled !== before.settled || after.tailClean !== before.tailClean;

export function streamTextOf(raw: string): StreamText {
  return appendStreamText(EMPTY_STREAM_TEXT, raw);
}
