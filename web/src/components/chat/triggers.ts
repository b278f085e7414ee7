export type TriggerKind = 'command' | 'agent' | 'context';

export interface Trigger {
  kind: TriggerKind;
  query: string;
  // The range that an applied suggestion replaces: the trigger character up to the caret.
  start: number;
  end: number;
}

// The last place of `char` in `before` that starts a word: at the very start or after white
// space, so "https://x/", "a@b" and "C#" open no list.
function lastAtWordStart(before: string, char: string): number {
  for (let at = before.lastIndexOf(char); at >= 0; at = before.lastIndexOf(char, at - 1)) {
    if (at === 0 || /\s/.test(before[at - 1])) return at;
  }
  return -1;
}

// The trigger the text holds at the caret, if any. "/" stops at a blank; an "@" or "#"
// query runs to the caret, blanks included.
export function detectTrigger(text: string, caret: number): Trigger | null {
  const before = text.slice(0, caret);
  const slash = lastAtWordStart(before, '/');
  const at = lastAtWordStart(before, '@');
  const hash = lastAtWordStart(before, '#');
  let start = -1;
  let kind: TriggerKind | null = null;
  if (slash >= 0 && !/\s/.test(before.slice(slash + 1)) && slash >= at && slash >= hash) {
    kind = 'command';
    start = slash;
  } else if (at >= 0 && at > hash) {
    kind = 'agent';
    start = at;
  } else if (hash >= 0) {
    kind = 'context';
    start = hash;
  }
  if (kind === null) return null;
  return { kind, query: before.slice(start + 1), start, end: caret };
}
