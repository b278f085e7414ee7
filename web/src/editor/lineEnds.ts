import { diffArrays } from 'diff';

// The editor drops a file's leading byte-order mark and gives all its lines one kind of ending.
// A save writes back what the user saw and changed: the mark kept, every line that the user did
// not change with its own ending, and new lines with the ending most of the file's lines have.
// Only the lines between the first and the last change are looked at one by one: a large file
// is walked once, without being split.

const BOM = '\uFEFF';
const CR = 13;
const LF = 10;
const LINE_BREAK = /\r\n|\r|\n/g;
// Between the first and the last changed line, lines are matched by a diff up to this many
// inserted and removed lines; past it (the text rewritten) they are paired by position.
const MOST_DIFF_EDITS = 2000;

// The length of the line break at `at`, or 0.
function breakAt(text: string, at: number): number {
  const code = text.charCodeAt(at);
  if (code === LF) return 1;
  if (code !== CR) return 0;
  return text.charCodeAt(at + 1) === LF ? 2 : 1;
}

// Where the lines the two texts begin with alike (endings aside) end in each: just after the
// last line break they share. Null when the texts are alike to the end.
function commonHead(a: string, b: string): [number, number] | null {
  let i = 0;
  let j = 0;
  let lineA = 0;
  let lineB = 0;
  for (;;) {
    const x = a.charCodeAt(i);
    const y = b.charCodeAt(j);
    // the usual step first: the same character, not a line break (NaN past the end)
    if (x === y && x !== CR && x !== LF) {
      i++;
      j++;
      continue;
    }
    const endA = i >= a.length;
    const endB = j >= b.length;
    if (endA && endB) return null;
    const breakA = endA ? 0 : breakAt(a, i);
    const breakB = endB ? 0 : breakAt(b, j);
    if (!breakA || !breakB) return [lineA, lineB];
    i += breakA;
    j += breakB;
    lineA = i;
    lineB = j;
  }
}

// Where the lines the two texts end with alike begin in each, not before `fromA` and `fromB`
// (which stand at line starts).
function commonTail(a: string, b: string, fromA: number, fromB: number): [number, number] {
  let i = a.length;
  let j = b.length;
  let lineA = i;
  let lineB = j;
  for (;;) {
    const x = i > fromA ? a.charCodeAt(i - 1) : -1;
    const y = j > fromB ? b.charCodeAt(j - 1) : -1;
    if (x === y && x !== -1 && x !== CR && x !== LF) {
      i--;
      j--;
      continue;
    }
    // both at a line start: the line after it matched
    if (!(x === -1 || x === CR || x === LF) || !(y === -1 || y === CR || y === LF)) {
      return [lineA, lineB];
    }
    lineA = i;
    lineB = j;
    if (x === -1 || y === -1) return [lineA, lineB];
    i -= x === LF && i - 2 >= fromA && a.charCodeAt(i - 2) === CR ? 2 : 1;
    j -= y === LF && j - 2 >= fromB && b.charCodeAt(j - 2) === CR ? 2 : 1;
  }
}

function occurrences(text: string, part: string): number {
  let count = 0;
  for (let at = text.indexOf(part); at >= 0; at = text.indexOf(part, at + part.length)) count++;
  return count;
}

// The ending most lines have; a tie goes to LF, then CRLF.
function dominantEnd(text: string): string {
  const crlf = occurrences(text, '\r\n');
  const lf = occurrences(text, '\n') - crlf;
  const cr = occurrences(text, '\r') - crlf;
  if (lf >= crlf && lf >= cr) return '\n';
  return crlf >= cr ? '\r\n' : '\r';
}

// The texts of the lines and the ending after each; a final break ends the last line when
// `closed`, else it starts an empty last line without ending.
interface Lines {
  texts: string[];
  // ends[i] follows texts[i]; the last line's is '' unless more lines follow
  ends: string[];
}

function splitLines(text: string, closed: boolean): Lines {
  const texts: string[] = [];
  const ends: string[] = [];
  let start = 0;
  LINE_BREAK.lastIndex = 0;
  for (let m = LINE_BREAK.exec(text); m; m = LINE_BREAK.exec(text)) {
    texts.push(text.slice(start, m.index));
    ends.push(m[0]);
    start = m.index + m[0].length;
  }
  if (!closed || start < text.length) {
    texts.push(text.slice(start));
    ends.push('');
  }
  return { texts, ends };
}

// The changed lines with their endings: a line that stands where an old line stood (unchanged,
// or changed within itself) keeps that line's ending. `closed`: more lines follow.
function middleLines(old: string, edited: string, closed: boolean, dominant: string): Lines {
  const before = splitLines(old, closed);
  const { texts } = splitLines(edited, closed);
  const ends = new Array<string>(texts.length).fill(dominant);
  const rewritten = [
    { value: before.texts, count: before.texts.length, removed: true, added: false },
    { value: texts, count: texts.length, removed: false, added: true },
  ];
  let parts = diffArrays(before.texts, texts, { maxEditLength: MOST_DIFF_EDITS }) ?? rewritten;
  // As many lines as before: lines changed within themselves, paired by position, unless the
  // diff finds more lines unchanged (one removed here, another added there). Among equal lines
  // (blank ones) the diff's choice is arbitrary; the position is not.
  if (texts.length === before.texts.length) {
    const inPlace = texts.filter((text, i) => text === before.texts[i]).length;
    const kept = parts.reduce(
      (sum, part) => (part.added || part.removed ? sum : sum + part.count),
      0,
    );
    if (kept <= inPlace) parts = rewritten;
  }
  let from = 0;
  let at = 0;
  let removed: number[] = [];
  let added: number[] = [];
  const pair = () => {
    added.forEach((line, i) => {
      if (i < removed.length) ends[line] = before.ends[removed[i]] || dominant;
    });
    removed = [];
    added = [];
  };
  for (const part of parts) {
    for (let i = 0; i < part.count; i++) {
      if (part.removed) removed.push(from++);
      else if (part.added) added.push(at++);
      else {
        pair();
        ends[at++] = before.ends[from++] || dominant;
      }
    }
  }
  pair();
  if (!closed && texts.length > 0) ends[texts.length - 1] = '';
  return { texts, ends };
}

// `edited` is the editor's text of a file whose text on disk is `disk`: the text to write.
export function restoreLineEnds(disk: string, edited: string): string {
  const bom = disk.startsWith(BOM) ? BOM : '';
  const body = bom && edited.startsWith(BOM) ? edited.slice(1) : edited;
  const original = bom ? disk.slice(1) : disk;
  if (!original.includes('\r')) return bom + body;
  const found = commonHead(original, body);
  if (!found) return disk;
  const [headA, headB] = found;
  const [tailA, tailB] = commonTail(original, body, headA, headB);
  let head = original.slice(0, headA);
  const tail = original.slice(tailA);
  const { texts, ends } = middleLines(
    original.slice(headA, tailA),
    body.slice(headB, tailB),
    tail.length > 0,
    dominantEnd(original),
  );
  // A lone CR, an empty line and its LF would read back as one CRLF: such an LF becomes CRLF.
  let lastEnd = head.endsWith('\r') ? '\r' : '';
  for (let i = 0; i < texts.length; i++) {
    if (lastEnd === '\r' && texts[i] === '' && ends[i] === '\n') ends[i] = '\r\n';
    lastEnd = ends[i] || (texts[i] === '' ? lastEnd : '');
  }
  if (tail.startsWith('\n') && lastEnd === '\r') {
    if (texts.length > 0) ends[texts.length - 1] = '\r\n';
    else head += '\n';
  }
  const middle: string[] = [];
  for (let i = 0; i < texts.length; i++) middle.push(texts[i], ends[i]);
  // joined, not copied: the unchanged parts may be most of a large file
  return bom + head + middle.join('') + tail;
}

// The editor's text says nothing else than the disk's.
export function sameAsDisk(disk: string, edited: string): boolean {
  return edited === disk || restoreLineEnds(disk, edited) === disk;
}

// The text as the editor shows it.
export function withoutBom(text: string): string {
  return text.startsWith(BOM) ? text.slice(1) : text;
}

// Lines of a text as the status bar and the editor count them: one more than its line feeds.
export function countLines(text: string): number {
  let lines = 1;
  for (let at = text.indexOf('\n'); at !== -1; at = text.indexOf('\n', at + 1)) lines += 1;
  return lines;
}
