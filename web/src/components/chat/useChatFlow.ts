import { useCallback, useEffect, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import { isTemporaryId, type CurrentConversation } from '../../hooks/useSessions';
import { ChatSocketClient } from '../../services/chatSocket';
import { registerModel, selectModel } from '../../services/modelRegistration';
import {
  addMessage,
  assistantContents,
  getMessages,
  itemsContents,
  localTimeOfDay,
  notifyMessagesChanged,
  toChatMessage,
  type ChatMessage,
  type ContentItem,
  type MessageMetadata,
  type MessageRole,
} from '../../store';
import type { StreamFrame } from '../../types/backend';
import type { SendOptions } from '../../types/chat';
import type { Provider } from '../../types/settings';
import { splitChoice } from './modelChoices';
import { isDeletedConversation, setRunningChat, storedIdOf } from '../../store/runningChat';
import { assembleInput, requestAttachments, titleFromText } from './sendInput';
import {
  EMPTY_BUFFERS,
  applyContentFrame,
  buildItems,
  buildLiveItems,
  frameKind,
  shownItems,
  type StreamBuffers,
} from './streamBuffers';

export const INACTIVITY_MS = 120_000;
export const LOST_TEXT = '请求失败: 与后端的连接已断开，回答未完成';
export const TIMEOUT_TEXT = '等待超时: 120 秒内没有收到后端的回复';

export interface ChatFlowOptions {
  currentConversation: CurrentConversation;
  workspacePath?: string | null;
  providers?: Provider[];
  onNewSession?: (title: string) => string;
  onUpdateSessionTitle?: (id: string, title: string) => Promise<string | undefined> | unknown;
  onActiveProviderChange?: (choiceId: string) => void;
  scrollToBottom?: () => void;
  // Why the back end could not be started, while that holds: a failed request names it.
  backendProblem?: string | null;
}

// One exchange: the request, the answer it streams and its inactivity timer.
interface Exchange {
  seq: number;
  conversationId: string;
  assistantId: number;
  buffers: StreamBuffers;
  timer: ReturnType<typeof setTimeout> | null;
  // The live message is drawn at most once per animation frame, however fast frames arrive.
  paint: number | null;
  awaiting: boolean;
  // An "error" frame ended the answer: a later close of its socket says nothing new.
  ended: boolean;
  release: () => void;
}

const NOT_SHOWN = Symbol('not shown');

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : '未知错误';
}

function withProblem(text: string, problem: string | null | undefined): string {
  return problem ? text + '\n后端未能启动: ' + problem : text;
}

// The conversation as the chat view runs it: sending, streaming, stopping and loading the
// shown list. Only the newest exchange is sent and shown; a conversation that is no longer
// shown still has its answer stored, but never touches the list of another one.
export function useChatFlow(options: ChatFlowOptions) {
  const [messages, setMessages] = useState<ChatMessage[]>([]);
  const [shownId, setShownIdState] = useState<string | null | typeof NOT_SHOWN>(NOT_SHOWN);
  const [loadingFor, setLoadingFor] = useState<string | null>(null);
  const opts = useRef(options);
  opts.current = options;
  const shown = useRef<string | null | typeof NOT_SHOWN>(NOT_SHOWN);
  const exchange = useRef<Exchange | null>(null);
  const seq = useRef(0);
  const loadToken = useRef(0);
  const lastId = useRef(0);
  const nextId = useCallback(() => ++lastId.current, []);

  const setShown = (id: string | null) => {
    shown.current = id;
    setShownIdState(id);
  };
  const isShown = (conversationId: string) => shown.current === conversationId;
  const scroll = () => opts.current.scrollToBottom?.();

  const append = (conversationId: string, message: ChatMessage) => {
    if (isShown(conversationId)) setMessages((list) => [...list, message]);
  };

  const appendError = (conversationId: string, text: string): ContentItem[] => {
    const contents: ContentItem[] = [{ type: 'ERROR', text }];
    append(conversationId, { id: nextId(), role: 'ERROR', timestamp: localTimeOfDay(), contents });
    return contents;
  };

  const stopTimer = (ex: Exchange) => {
    if (ex.timer !== null) clearTimeout(ex.timer);
    ex.timer = null;
  };

  const cancelPaint = (ex: Exchange) => {
    if (ex.paint !== null) cancelAnimationFrame(ex.paint);
    ex.paint = null;
  };

  const startTimer = (ex: Exchange) => {
    stopTimer(ex);
    ex.timer = setTimeout(() => {
      ex.timer = null;
      if (exchange.current !== ex || !ex.awaiting) return;
      console.warn('[ChatView] Loading timeout (120s), auto-stopping');
      ex.awaiting = false;
      setLoadingFor(null);
      // Shown only: the answer may still arrive and be stored after it.
      appendError(ex.conversationId, TIMEOUT_TEXT);
    }, INACTIVITY_MS);
  };

  // The exchange stops waiting; its socket and buffers are the caller's business.
  const settle = (ex: Exchange) => {
    stopTimer(ex);
    cancelPaint(ex);
    ex.awaiting = false;
    if (exchange.current === ex) setLoadingFor(null);
  };

  const finish = (ex: Exchange) => {
    settle(ex);
    ex.release();
    if (exchange.current === ex) exchange.current = null;
  };

  const liveMessage = (ex: Exchange, contents: ContentItem[]): ChatMessage => ({
    id: ex.assistantId,
    role: 'ASSISTANT',
    timestamp: localTimeOfDay(),
    contents,
  });

  // The live message takes its own place, or the end of the list when it is not there yet.
  const showLive = (ex: Exchange, message: ChatMessage, moveToEnd: boolean) => {
    if (!isShown(ex.conversationId)) return;
    setMessages((list) => {
      const at = list.findIndex((m) => m.id === ex.assistantId);
      if (at < 0) return [...list, message];
      if (moveToEnd) return [...list.slice(0, at), ...list.slice(at + 1), message];
      const next = list.slice();
      next[at] = message;
      return next;
    });
  };

  // Chunks still waiting for their animation frame show before the exchange moves on.
  const paintNow = (ex: Exchange) => {
    if (ex.paint === null) return;
    cancelPaint(ex);
    const items = buildLiveItems(ex.buffers);
    if (items.length > 0) showLive(ex, liveMessage(ex, items), false);
  };

  const store = async (
    conversationId: string,
    role: MessageRole,
    contents: string,
    workspacePath: string | null | undefined,
    timestamp = localTimeOfDay(),
  ) => {
    // A conversation deleted while its answer ran keeps no rows.
    if (isDeletedConversation(conversationId)) return;
    await addMessage({
      conversationId,
      role,
      timestamp,
      contents,
      ...(workspacePath ? { workspacePath } : {}),
    });
    notifyMessagesChanged(conversationId);
  };

  const onDone = (ex: Exchange, frame: StreamFrame) => {
    const items = buildItems(ex.buffers);
    if (items.length > 0) {
      const metadata: MessageMetadata = {
        modelName: frame.modelName,
        totalTokens: frame.totalTokens,
        elapsedMs: frame.elapsedMs,
      };
      showLive(ex, { ...liveMessage(ex, shownItems(items)), metadata }, true);
      store(
        ex.conversationId,
        'ASSISTANT',
        assistantContents(items, metadata),
        opts.current.workspacePath,
      ).catch((error) => console.error('Failed to save message:', error));
    }
    ex.buffers = EMPTY_BUFFERS;
    finish(ex);
  };

  const onFrame = (frame: StreamFrame) => {
    const ex = exchange.current;
    if (!ex) return;
    switch (frameKind(frame, ex.conversationId)) {
      case 'done':
        return onDone(ex, frame);
      case 'error':
        paintNow(ex);
        settle(ex);
        ex.ended = true;
        appendError(ex.conversationId, frame.text || '未知错误');
        return;
      case 'foreign':
        return;
      case 'content': {
        const buffers = applyContentFrame(ex.buffers, frame);
        if (!buffers) return;
        ex.buffers = buffers;
        if (ex.awaiting) startTimer(ex);
        if (ex.paint === null) {
          ex.paint = requestAnimationFrame(() => {
            ex.paint = null;
            if (exchange.current !== ex) return;
            // Rendered in this frame: a scheduled render waits behind every socket message
            // already queued, so a fast stream would show nothing until it ends.
            // The list follows its end by itself while the user has not scrolled away.
            flushSync(() => showLive(ex, liveMessage(ex, buildLiveItems(ex.buffers)), false));
          });
        }
      }
    }
  };

  const frameHandler = useRef(onFrame);
  frameHandler.current = onFrame;
  useEffect(() => {
    const client = ChatSocketClient.getInstance();
    client.registerCallback((frame) => frameHandler.current(frame));
    return () => client.unregisterCallback();
  }, []);

  // The server closed the socket before the answer ended: what arrived is kept and stored as
  // it stands, followed by the error, so the conversation reads the same when opened again.
  const onLost = (ex: Exchange) => {
    if (exchange.current !== ex || ex.ended) return;
    paintNow(ex);
    const items = buildItems(ex.buffers);
    const workspacePath = opts.current.workspacePath;
    const conversationId = ex.conversationId;
    let stored: Promise<unknown> = Promise.resolve();
    if (items.length > 0) {
      showLive(ex, liveMessage(ex, shownItems(items)), true);
      stored = store(conversationId, 'ASSISTANT', assistantContents(items, {}), workspacePath);
    }
    const failure = appendError(
      conversationId,
      withProblem(LOST_TEXT, opts.current.backendProblem),
    );
    ex.buffers = EMPTY_BUFFERS;
    finish(ex);
    stored
      .then(() => store(conversationId, 'ERROR', itemsContents(failure), workspacePath))
      .catch((error) => console.error('Failed to save message:', error));
  };

  // A new exchange replaces the running one; its partial answer stays where it is.
  const replaceRunning = () => {
    const ex = exchange.current;
    if (!ex) return;
    paintNow(ex);
    stopTimer(ex);
    cancelPaint(ex);
    ex.awaiting = false;
    ex.release();
    exchange.current = null;
  };

  const cancelExchange = (ex: Exchange) => {
    if (exchange.current !== ex) return;
    ChatSocketClient.getInstance().cancel();
    finish(ex);
  };

  const send = useCallback(
    async (text: string, sendOptions: SendOptions) => {
      const o = opts.current;
      const title = titleFromText(text);
      let conversationId = o.currentConversation.id;
      if (!conversationId) {
        if (!o.onNewSession) return;
        conversationId = o.onNewSession(title);
        if (!conversationId) return;
      }
      replaceRunning();
      const ex: Exchange = {
        seq: ++seq.current,
        conversationId,
        assistantId: nextId(),
        buffers: EMPTY_BUFFERS,
        timer: null,
        paint: null,
        awaiting: true,
        ended: false,
        release: () => undefined,
      };
      exchange.current = ex;
      const track = () => {
        ex.release();
        ex.release = setRunningChat([conversationId!, ex.conversationId], () => cancelExchange(ex));
      };
      track();
      const current = () => exchange.current === ex;

      const input = assembleInput(text, sendOptions.contexts, sendOptions.attachments);
      const items: ContentItem[] = [{ type: 'TEXT', text: input }];
      if (!isShown(conversationId)) {
        // A conversation made just now: its list starts with this message.
        loadToken.current++;
        setShown(conversationId);
        setMessages([]);
      }
      const timestamp = localTimeOfDay();
      append(conversationId, { id: nextId(), role: 'USER', timestamp, contents: items });
      setLoadingFor(conversationId);
      scroll();

      const workspacePath = o.workspacePath;
      try {
        if (isTemporaryId(conversationId) && o.onUpdateSessionTitle) {
          // The first message stores the conversation; everything after goes under its key,
          // the back end's request included, so the history never splits.
          const stored = await o.onUpdateSessionTitle(conversationId, title);
          if (typeof stored === 'string' && stored) {
            if (isShown(conversationId)) setShown(stored);
            ex.conversationId = stored;
            if (current()) setLoadingFor(stored);
            track();
          }
        }
        await store(ex.conversationId, 'USER', itemsContents(items), workspacePath, timestamp);
        if (!current()) return;
        ex.buffers = EMPTY_BUFFERS;
        startTimer(ex);

        const { providerId, modelId } = splitChoice(sendOptions.model);
        const provider = opts.current.providers?.find((p) => p.id === providerId);
        const model = modelId || provider?.model || sendOptions.modelName;
        if (provider) await registerModel({ ...provider, model });
        if (!current()) return;

        const cwd = opts.current.workspacePath;
        const attachments = requestAttachments(sendOptions.attachments);
        await ChatSocketClient.getInstance().sendMessage(
          {
            input,
            model,
            agent: sendOptions.agent,
            ...(cwd ? { cwd } : {}),
            ...(attachments ? { attachments } : {}),
            sessionId: ex.conversationId,
          },
          () => onLost(ex),
        );
      } catch (error) {
        if (!current()) return;
        console.error('Failed to send message:', error);
        const failure = appendError(
          ex.conversationId,
          withProblem('请求失败: ' + errorText(error), opts.current.backendProblem),
        );
        finish(ex);
        store(ex.conversationId, 'ERROR', itemsContents(failure), workspacePath).catch((e) =>
          console.error('Failed to save message:', e),
        );
      }
    },
    [nextId],
  );

  const stop = useCallback(() => {
    ChatSocketClient.getInstance().cancel();
    const ex = exchange.current;
    if (!ex) return;
    const items = buildItems(ex.buffers);
    if (items.length > 0) showLive(ex, liveMessage(ex, shownItems(items)), true);
    ex.buffers = EMPTY_BUFFERS;
    finish(ex);
  }, []);

  const deleteMessage = useCallback((id: number) => {
    setMessages((list) => list.filter((m) => m.id !== id));
  }, []);

  const changeModel = useCallback((choiceId: string) => {
    const { providerId, modelId } = splitChoice(choiceId);
    const provider = opts.current.providers?.find((p) => p.id === providerId);
    if (!provider) return;
    opts.current.onActiveProviderChange?.(choiceId);
    void selectModel({ ...provider, model: modelId || provider.model });
  }, []);

  // The shown list follows the current conversation. A load that answers after the user has
  // moved on is dropped.
  const conversationId = options.currentConversation.id;
  useEffect(() => {
    if (conversationId === shown.current) return;
    const was = shown.current;
    setShown(conversationId);
    // The shown conversation was stored just now: same conversation, same list.
    if (typeof was === 'string' && conversationId && storedIdOf(was) === conversationId) return;
    const token = ++loadToken.current;
    if (!conversationId || isTemporaryId(conversationId)) {
      setMessages([]);
      return;
    }
    getMessages(conversationId).then(
      (rows) => {
        if (token !== loadToken.current) return;
        const list = rows.map((row) => toChatMessage(row, nextId()));
        // Back to a conversation whose answer is still streaming: its live part shows again.
        const ex = exchange.current;
        const live = ex && ex.conversationId === conversationId ? buildLiveItems(ex.buffers) : [];
        if (ex && live.length > 0) list.push(liveMessage(ex, live));
        setMessages(list);
        scroll();
      },
      (error) => {
        if (token !== loadToken.current) return;
        console.error('[ChatView] Failed to load messages:', error);
        setMessages([]);
      },
    );
  }, [conversationId, nextId]);

  useEffect(
    () => () => {
      const ex = exchange.current;
      if (ex) {
        stopTimer(ex);
        cancelPaint(ex);
      }
    },
    [],
  );

  const isLoading = loadingFor !== null && loadingFor === shownId;
  return { messages, isLoading, send, stop, deleteMessage, changeModel };
}
