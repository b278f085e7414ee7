import {
  EMPTY_STREAM_TEXT,
  appendStreamText,
  streamTextChanged,
  streamTextClean,
  type StreamText,
} from '../../services/cleanStreamText';
import type { ContentItem } from '../../store/messageContents';
import type { StreamFrame } from '../../types/backend';
import {
  NO_PIECES,
  growPieces,
  piecesWith,
  splitMarkdownBlocks,
  type GrowingPieces,
} from './markdownBlocks';
import { stripThinkTags } from './ThinkBlock';

export interface ToolCall {
  text: StreamText;
  toolName?: string;
  args?: unknown;
}

// What the running answer has gathered so far; texts are kept raw and cleaned as a whole.
export interface StreamBuffers {
  reasoning: StreamText;
  // The reasoning's settled part as pieces, think tags taken out, as the block shows it.
  reasoningPieces: GrowingPieces;
  answer: StreamText;
  // The answer's settled part as Markdown pieces, so drawing it never goes over the whole.
  answerPieces: GrowingPieces;
  toolCalls: ToolCall[];
}

export const EMPTY_BUFFERS: StreamBuffers = {
  reasoning: EMPTY_STREAM_TEXT,
  reasoningPieces: NO_PIECES,
  answer: EMPTY_STREAM_TEXT,
  answerPieces: NO_PIECES,
  toolCalls: [],
};

export type FrameKind = 'done' | 'error' | 'content' | 'foreign';

// "done" and "error" end the running answer whatever conversation they name; any other frame
// counts only when it belongs to the running request.
export function frameKind(frame: StreamFrame, runningId: string | null): FrameKind {
  if (frame.type === 'done') return 'done';
  if (frame.type === 'error') return 'error';
  const conversation = frame.sessionId || runningId;
  return conversation === runningId ? 'content' : 'foreign';
}

function grown(before: StreamText, after: StreamText): boolean {
  return streamTextChanged(before, after);
}

// One content frame into the buffers; null when it adds nothing that shows (the inactivity timer
// then keeps running).
export function applyContentFrame(
  buffers: StreamBuffers,
  frame: StreamFrame,
): StreamBuffers | null {
  const chunk = typeof frame.text === 'string' ? frame.text : '';
  const type = String(frame.type ?? '').toUpperCase();
  switch (type) {
    case 'THINK': {
      const reasoning = appendStreamText(buffers.reasoning, chunk);
      if (!grown(buffers.reasoning, reasoning)) return null;
      // a tag never holds a line feed, so taking tags out of each settled part is the same as
      // taking them out of the whole
      const reasoningPieces = growPieces(
        buffers.reasoningPieces,
        stripThinkTags(reasoning.justSettled),
      );
      return { ...buffers, reasoning, reasoningPieces };
    }
    case 'COMMAND':
    case 'REASON':
    case 'TEXT': {
      let answer = appendStreamText(buffers.answer, chunk);
      if (!grown(buffers.answer, answer)) return null;
      let answerPieces = growPieces(buffers.answerPieces, answer.justSettled);
      if (type === 'COMMAND') {
        answer = appendStreamText(answer, '\n');
        answerPieces = growPieces(answerPieces, answer.justSettled);
      }
      return { ...buffers, answer, answerPieces };
    }
    case 'ACTION': {
      // A named tool opens a call even without text, so its result can show "执行完成".
      if (frame.toolName) {
        const call: ToolCall = { text: appendStreamText(EMPTY_STREAM_TEXT, chunk) };
        call.toolName = frame.toolName;
        if (frame.args !== undefined) call.args = frame.args;
        return { ...buffers, toolCalls: [...buffers.toolCalls, call] };
      }
      const calls = buffers.toolCalls;
      const last = calls[calls.length - 1];
      const text = appendStreamText(last?.text ?? EMPTY_STREAM_TEXT, chunk);
      if (!grown(last?.text ?? EMPTY_STREAM_TEXT, text)) return null;
      const toolCalls = last ? [...calls.slice(0, -1), { ...last, text }] : [...calls, { text }];
      return { ...buffers, toolCalls };
    }
    default:
      return null;
  }
}

// A text that did not change since the last build keeps its trimmed string, so a finished tool
// call costs nothing while the answer after it grows.
const trimmed = new WeakMap<StreamText, string>();
function trimmedText(text: StreamText): string {
  let value = trimmed.get(text);
  if (value === undefined) {
    value = streamTextClean(text).trim();
    trimmed.set(text, value);
  }
  return value;
}

// Reasoning, then the tool calls in order, then the answer; blank parts are left out, except a
// named tool call, which shows even before it has a result.
export function buildItems(buffers: StreamBuffers): ContentItem[] {
  const items: ContentItem[] = [];
  const reasoning = trimmedText(buffers.reasoning);
  if (reasoning) items.push({ type: 'THINK', text: reasoning });
  items.push(...toolItems(buffers));
  const answer = trimmedText(buffers.answer);
  if (answer) items.push({ type: 'TEXT', text: answer });
  return items;
}

// The finished answer as its list shows it (never stored): the answer's text is drawn from its
// pieces as while it streamed, so an answer whose frames all came before its first drawing is
// still drawn frame by frame, not in one frame of seconds.
export function shownItems(items: ContentItem[]): ContentItem[] {
  return items.map((item) =>
    item.type === 'TEXT' ? { ...item, pieces: splitMarkdownBlocks(item.text) } : item,
  );
}

// The items while the answer streams: the reasoning and the answer are drawn from their pieces
// and their texts put together only when asked for (a copy), as putting together a long text
// at every frame costs more than drawing what changed.
export function buildLiveItems(buffers: StreamBuffers): ContentItem[] {
  const items: ContentItem[] = [];
  const { reasoning, reasoningPieces, answer, answerPieces } = buffers;
  const thought = liveItem(
    'THINK',
    reasoning,
    piecesWith(reasoningPieces, stripThinkTags(reasoning.tailClean)),
  );
  if (thought) items.push(thought);
  items.push(...toolItems(buffers));
  const said = liveItem('TEXT', answer, piecesWith(answerPieces, answer.tailClean));
  if (said) items.push(said);
  return items;
}

function liveItem(
  type: 'THINK' | 'TEXT',
  source: StreamText,
  pieces: string[],
): ContentItem | null {
  // a reasoning of tags only still shows its (empty) block, as it will once finished
  if (pieces.length === 0 && !source.settledClean.trim() && !source.tailClean.trim()) return null;
  let text: string | undefined;
  return {
    type,
    get text() {
      return (text ??= trimmedText(source));
    },
    pieces,
  };
}

// A call that did not change keeps its item, so its block is not drawn again at every frame.
const callItems = new WeakMap<ToolCall, ContentItem | null>();
function toolItem(call: ToolCall): ContentItem | null {
  let item = callItems.get(call);
  if (item === undefined) {
    const text = trimmedText(call.text);
    item = text || call.toolName ? { type: 'ACTION', text } : null;
    if (item && call.toolName !== undefined) item.toolName = call.toolName;
    if (item && call.args !== undefined) item.args = call.args;
    callItems.set(call, item);
  }
  return item;
}

function toolItems(buffers: StreamBuffers): ContentItem[] {
  const items: ContentItem[] = [];
  for (const call of buffers.toolCalls) {
    const item = toolItem(call);
    if (item) items.push(item);
  }
  return items;
}
