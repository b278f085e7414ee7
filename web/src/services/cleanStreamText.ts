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
  // Up to here nothing can change when text is appended: a line start inside a fenced block or
  // after its end, or a line start in prose with no tag, and no code span outside a finished
  // paragraph, left open before it.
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

interface Fence {
  char: string;
  length: number;
}

// The backtick run still waiting for its closing run after `line`, given the one waiting before
// it (0: none). While one waits, the prose cannot settle: the span may still close.
function waitingRunAfter(line: string, waiting: number): number {
  BACKTICK_RUN.lastIndex = 0;
  for (let run = BACKTICK_RUN.exec(line); run; run = BACKTICK_RUN.exec(line)) {
    const length = run[0].length;
    if (waiting === 0) waiting = length;
    else if (length === waiting) waiting = 0;
  }
  return waiting;
}

const BLANK = /^[ \t]*$/;
// A line this long settles in its middle too: a text of one long line is cleaned again only
// from the point it settled at.
const LONG_LINE = 512;
const KEPT_OF_LINE = 256;
const LIKE_A_FENCE = /^[ \t]*(`+|~+)?[ \t]*$/;

// Where the cleaner is at a settled point: in a fenced block or not, in the middle of a line or
// at its start.
export interface CleanState {
  fence: Fence | null;
  midLine: boolean;
}

export const LINE_START: CleanState = { fence: null, midLine: false };

// A point in the unfinished `line` before which nothing can change: no tag or code span open
// there, no empty element or run of backticks around it, and a line that can no longer become
// a fence line. -1 when there is none.
function pointInLine(
  line: string,
  inFence: boolean,
  continued: boolean,
  tagOpen: boolean,
  waitingRun: number,
): number {
  if (!continued && (inFence ? LIKE_A_FENCE.test(line) : FENCE_OPEN.test(line))) return -1;
  let at = line.length - KEPT_OF_LINE;
  const unsafe = (c: string) => c === '<' || c === '>' || c === '`';
  while (at > 0 && (unsafe(line[at - 1]) || line[at] === '`')) at -= 1;
  if (at <= 0 || inFence) return at;
  const before = line.slice(0, at);
  if (tagOpenAfter(before, tagOpen) || waitingRunAfter(before, waitingRun) !== 0) return -1;
  const angle = before.lastIndexOf('<');
  return angle >= 0 && before.indexOf('>', angle) < 0 ? -1 : at;
}

// Fenced code blocks are kept as sent; an unclosed fence holds to the end of the text. `start`:
// where the text starts. The text settles at every line of code, at every line of prose that no
// tag, blank run or code span reaches over, and inside a long last line, so a long list, table,
// code block or line streamed in many frames leaves only its last part to be cleaned again.
function cleanFrom(text: string, start: CleanState = LINE_START): CleanedText & CleanState {
  let clean = '';
  let settled = 0;
  let settledClean = '';
  let settledState = start;
  let proseFrom = 0;
  let fence = start.fence;
  let tagOpen = false;
  let previousBlank = false;
  let waitingRun = 0;
  let lineStart = 0;
  const settle = (at: number, midLine: boolean) => {
    settled = at;
    settledClean = clean;
    settledState = { fence, midLine };
    waitingRun = 0;
  };
  while (lineStart < text.length) {
    const newline = text.indexOf('\n', lineStart);
    const lineEnd = newline < 0 ? text.length : newline + 1;
    const line = text.slice(lineStart, newline < 0 ? text.length : newline);
    // the rest of a line whose start settled before
    const continued = lineStart === 0 && start.midLine;
    const tagOpenBefore = tagOpen;
    const waitingBefore = waitingRun;
    const fenceBefore = fence;
    if (!fence) {
      if (
        lineStart > proseFrom &&
        line.length > 0 &&
        !tagOpen &&
        (previousBlank || waitingRun === 0)
      ) {
        // A new paragraph or line: what came before is cleaned for good.
        clean += cleanOutsideInlineCode(text.slice(proseFrom, lineStart));
        proseFrom = lineStart;
        settle(lineStart, false);
      }
      const open = continued ? null : FENCE_OPEN.exec(line);
      if (open && !(open[1][0] === '`' && line.slice(open[0].length).includes('`'))) {
        clean += cleanOutsideInlineCode(text.slice(proseFrom, lineStart));
        proseFrom = lineStart;
        fence = { char: open[1][0], length: open[1].length };
        tagOpen = false;
        waitingRun = 0;
      } else {
        tagOpen = tagOpenAfter(line, tagOpen);
        waitingRun = BLANK.test(line) ? 0 : waitingRunAfter(line, waitingRun);
      }
    } else if (newline >= 0) {
      const trimmed = line.trim();
      const closes =
        !continued &&
        line.length - line.trimStart().length <= 3 &&
        trimmed.length >= fence.length &&
        [...trimmed].every((c) => c === fence!.char);
      clean += text.slice(proseFrom, lineEnd);
      proseFrom = lineEnd;
      if (closes) fence = null;
      settle(lineEnd, false);
    }
    // (a line that opens a fence is never settled in: its info may still change that)
    if (newline < 0 && line.length >= LONG_LINE && (fence === null || fenceBefore !== null)) {
      const inFence = fence !== null;
      const at = pointInLine(line, inFence, continued, tagOpenBefore, waitingBefore);
      if (at > 0 && lineStart + at > proseFrom) {
        const chunk = text.slice(proseFrom, lineStart + at);
        clean += inFence ? chunk : cleanOutsideInlineCode(chunk);
        proseFrom = lineStart + at;
        settle(proseFrom, true);
      }
    }
    previousBlank = newline >= 0 && line.trim() === '';
    lineStart = lineEnd;
  }
  const rest = text.slice(proseFrom);
  clean += fence ? rest : cleanOutsideInlineCode(rest);
  return { clean, settled, settledClean, ...settledState };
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
  // Where the cleaner is at the end of the settled part.
  state: CleanState;
}

export const EMPTY_STREAM_TEXT: StreamText = {
  settledClean: '',
  settled: 0,
  tail: '',
  tailClean: '',
  justSettled: '',
  state: LINE_START,
};

export function appendStreamText(text: StreamText, chunk: string): StreamText {
  if (!chunk) return text;
  const tail = text.tail + chunk;
  const cleaned = cleanFrom(tail, text.state);
  if (cleaned.settled === 0) return { ...text, tail, tailClean: cleaned.clean, justSettled: '' };
  return {
    settledClean: text.settledClean + cleaned.settledClean,
    settled: text.settled + cleaned.settled,
    tail: tail.slice(cleaned.settled),
    tailClean: cleaned.clean.slice(cleaned.settledClean.length),
    justSettled: cleaned.settledClean,
    state: { fence: cleaned.fence, midLine: cleaned.midLine },
  };
}

export const streamTextClean = (text: StreamText): string => text.settledClean + text.tailClean;

// Whether appending changed what shows; settling always adds something visible.
export const streamTextChanged = (before: StreamText, after: StreamText): boolean =>
  after.settled !== before.settled || after.tailClean !== before.tailClean;

export function streamTextOf(raw: string): StreamText {
  return appendStreamText(EMPTY_STREAM_TEXT, raw);
}
