const FENCE = /^ {0,3}(`{3,}|~{3,})/;
// Link reference definitions and footnotes reach across blocks: such a text stays whole.
const DEFINITION = /^ {0,3}\[[^\]\n]+\]:/m;

interface ScanState {
  fence: string | null;
  previousBlank: boolean;
}

const START: ScanState = { fence: null, previousBlank: false };

// Where new pieces start in `text`, read from a line start in `state`. A piece starts at a line
// that begins at the margin after a blank line, outside fenced code; indented lines (code, list
// continuations) never start one. `filled`: the current piece already holds text.
function scan(
  text: string,
  state: ScanState,
  filled: boolean,
): { cuts: number[]; state: ScanState } {
  const cuts: number[] = [];
  let { fence, previousBlank } = state;
  let start = filled ? -1 : 0;
  let at = 0;
  while (at < text.length) {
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
        cuts.push(at);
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
  return { cuts, state: { fence, previousBlank } };
}

// Splits Markdown into top-level pieces that render the same one by one, so that a growing
// answer redraws only its last piece.
export function splitMarkdownBlocks(text: string): string[] {
  if (DEFINITION.test(text)) return [text];
  const { cuts } = scan(text, START, false);
  const blocks: string[] = [];
  let from = 0;
  for (const cut of cuts) {
    blocks.push(text.slice(from, cut));
    from = cut;
  }
  if (from < text.length || blocks.length === 0) blocks.push(text.slice(from));
  return blocks;
}

// The pieces of a text that only grows, kept as it grows, so that adding to it costs what is
// added and never a pass over the whole. Leading white space is dropped, as a trim would.
export interface GrowingPieces {
  // Shared by the values grown from one another, append only: this value's finished pieces are
  // the first `count`.
  closed: string[];
  count: number;
  // The piece being written.
  open: string;
  state: ScanState;
  // A definition was seen: the text stays one piece.
  whole: boolean;
  started: boolean;
  // The start of a line not ended yet: read once its line feed comes.
  partial: string;
}

export const NO_PIECES: GrowingPieces = {
  closed: [],
  count: 0,
  open: '',
  state: START,
  whole: false,
  started: false,
  partial: '',
};

function joined(pieces: GrowingPieces): string {
  return pieces.closed.slice(0, pieces.count).join('') + pieces.open + pieces.partial;
}

// Adds `text`, which follows what was added before and will never change.
export function growPieces(pieces: GrowingPieces, text: string): GrowingPieces {
  const fresh = pieces.started ? text : text.trimStart();
  if (!fresh) return pieces;
  if (pieces.whole) return { ...pieces, open: pieces.open + fresh };
  // only whole lines are read
  const end = fresh.lastIndexOf('\n') + 1;
  if (end === 0) return { ...pieces, partial: pieces.partial + fresh, started: true };
  const added = pieces.partial + fresh.slice(0, end);
  const partial = fresh.slice(end);
  if (DEFINITION.test(added)) {
    return { ...NO_PIECES, closed: [], open: joined(pieces) + fresh, whole: true, started: true };
  }
  const { cuts, state } = scan(added, pieces.state, pieces.open.length > 0);
  if (cuts.length === 0)
    return { ...pieces, open: pieces.open + added, state, started: true, partial };
  const closed =
    pieces.closed.length === pieces.count ? pieces.closed : pieces.closed.slice(0, pieces.count);
  let from = 0;
  cuts.forEach((cut, i) => {
    closed.push(i === 0 ? pieces.open + added.slice(0, cut) : added.slice(from, cut));
    from = cut;
  });
  return {
    closed,
    count: closed.length,
    open: added.slice(from),
    state,
    whole: false,
    started: true,
    partial,
  };
}

// All pieces once `tail`, the text after the grown part that may still change, is added.
export function piecesWith(pieces: GrowingPieces, tail: string): string[] {
  const added = pieces.partial + (pieces.started ? tail : tail.trimStart());
  if (pieces.whole) return [joined(pieces) + tail];
  if (DEFINITION.test(added)) return [joined(pieces) + (pieces.started ? tail : tail.trimStart())];
  const { cuts } = scan(added, pieces.state, pieces.open.length > 0);
  const out = pieces.closed.slice(0, pieces.count);
  let from = 0;
  cuts.forEach((cut, i) => {
    out.push(i === 0 ? pieces.open + added.slice(0, cut) : added.slice(from, cut));
    from = cut;
  });
  const last = cuts.length === 0 ? pieces.open + added : added.slice(from);
  if (last) out.push(last);
  return out;
}
