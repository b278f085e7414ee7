// What one piece of an answer may hold and still be drawn as Markdown. Past these the parser or
// the page's layout grows faster than the text (nesting, inline marks, wide tables), or the
// piece alone would hold the page for longer than a frame; such a piece is shown as plain text.
export const PIECE_BOUNDS = {
  chars: 12_000,
  lines: 300,
  // lists and quotes inside one another
  depth: 24,
  // table columns: pipes on one line
  columns: 64,
  // table cells: pipes in the whole piece
  cells: 1_000,
  // emphasis, code and link marks in the whole piece
  marks: 1_200,
  // the same in one paragraph: inline parsing looks back over all of them
  paragraphMarks: 500,
};

// Past this a text is plain as a whole, however it is split: what it costs the page to hold.
export const TEXT_BOUND_CHARS = 400_000;

export type Bound = keyof typeof PIECE_BOUNDS;

const LF = 10;
const TAB = 9;
const SPACE = 32;
const GT = 62;
const DASH = 45;
const STAR = 42;
const PLUS = 43;
const DOT = 46;
const PAREN = 41;
const PIPE = 124;
const BACKSLASH = 92;
const UNDERSCORE = 95;
const TILDE = 126;
const BACKTICK = 96;
const OPEN_BRACKET = 91;
const CLOSE_BRACKET = 93;

const isDigit = (c: number) => c >= 48 && c <= 57;
// something but blanks after `at` on its line
function hasContent(text: string, at: number): boolean {
  for (let i = at; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (c === LF) return false;
    if (c !== SPACE && c !== TAB) return true;
  }
  return false;
}
// after a list marker: a blank, or the end of the line (an empty item)
const endsMarker = (c: number) => c === SPACE || c === TAB || c === LF || Number.isNaN(c);

// The first bound `piece` goes past, or null. One pass over its characters, no parse: it runs
// before every drawing of a piece that changed. It counts what every reading of the text could
// make of it, so code that only looks like Markdown may count too (the price of never parsing).
export function beyondBound(piece: string, bounds = PIECE_BOUNDS): Bound | null {
  const n = piece.length;
  if (n > bounds.chars) return 'chars';
  let lines = 0;
  let cells = 0;
  let marks = 0;
  let paragraphMarks = 0;
  let at = 0;
  while (at < n) {
    if (++lines > bounds.lines) return 'lines';
    // The line's container prefix: indentation, quote and list markers. Every marker may open a
    // container; indentation of two columns may put it one level further in.
    let i = at;
    let columns = 0;
    let markers = 0;
    // a list item that ends the paragraph before it whatever that paragraph was in
    let item = false;
    for (;;) {
      const c = piece.charCodeAt(i);
      if (c === SPACE) {
        columns += 1;
        i += 1;
      } else if (c === TAB) {
        columns += 4;
        i += 1;
      } else if (c === GT) {
        markers += 1;
        i += piece.charCodeAt(i + 1) === SPACE ? 2 : 1;
      } else if ((c === DASH || c === STAR || c === PLUS) && endsMarker(piece.charCodeAt(i + 1))) {
        if (markers === 0 && columns <= 3 && hasContent(piece, i + 1)) item = true;
        markers += 1;
        i += piece.charCodeAt(i + 1) === SPACE ? 2 : 1;
      } else if (isDigit(c)) {
        let j = i + 1;
        while (j - i < 9 && isDigit(piece.charCodeAt(j))) j += 1;
        const d = piece.charCodeAt(j);
        if ((d !== DOT && d !== PAREN) || !endsMarker(piece.charCodeAt(j + 1))) break;
        // only a list starting at 1 may interrupt a paragraph
        if (markers === 0 && columns <= 3 && j === i + 1 && c === 49 && hasContent(piece, j + 1))
          item = true;
        markers += 1;
        i = piece.charCodeAt(j + 1) === SPACE ? j + 2 : j + 1;
      } else {
        break;
      }
    }
    if (markers > 0 && markers + (columns >> 1) > bounds.depth) return 'depth';
    if (item) paragraphMarks = 0;
    // The rest of the line.
    let pipes = 0;
    let blank = markers === 0;
    let previous = -1;
    for (; i < n; i++) {
      const c = piece.charCodeAt(i);
      if (c === LF) break;
      if (c === PIPE) {
        if (previous !== BACKSLASH) pipes += 1;
      } else if (c === STAR || c === UNDERSCORE || c === TILDE || c === BACKTICK) {
        // a run of one mark is one delimiter
        if (c !== previous) {
          marks += 1;
          paragraphMarks += 1;
        }
      } else if (c === OPEN_BRACKET || c === CLOSE_BRACKET) {
        marks += 1;
        paragraphMarks += 1;
      }
      if (c !== SPACE && c !== TAB) blank = false;
      previous = c;
    }
    if (pipes > bounds.columns) return 'columns';
    cells += pipes;
    if (cells > bounds.cells) return 'cells';
    if (marks > bounds.marks) return 'marks';
    // no paragraph, heading or cell reaches over a blank line
    if (blank) paragraphMarks = 0;
    else if (paragraphMarks > bounds.paragraphMarks) return 'paragraphMarks';
    at = i + 1;
  }
  return null;
}

const PLAIN_CHUNK = 4_096;

// A text shown plain, cut into chunks drawn one after another: at a line feed where there is
// one, so that a chunk's end is a line's end.
export function plainChunks(text: string, size = PLAIN_CHUNK): string[] {
  const chunks: string[] = [];
  let from = 0;
  while (text.length - from > size) {
    let cut = text.lastIndexOf('\n', from + size - 1) + 1;
    if (cut <= from) {
      cut = from + size;
      // never between the halves of a surrogate pair
      const c = text.charCodeAt(cut - 1);
      if (c >= 0xd800 && c <= 0xdbff) cut -= 1;
    }
    chunks.push(text.slice(from, cut));
    from = cut;
  }
  if (from < text.length || chunks.length === 0) chunks.push(text.slice(from));
  return chunks;
}
