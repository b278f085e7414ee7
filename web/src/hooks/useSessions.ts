import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { cancelChatOf, noteStoredConversation } from '../store/runningChat';
import {
  AppDatabase,
  UNLINKED_WORKSPACE,
  countMessages,
  deleteConversation,
  getLastSession,
  listConversations,
  migrateProjects,
  onMessagesChanged,
  rekeyMessages,
  saveConversation,
  setLastSession,
  updateConversation,
  type ConversationRecord,
} from '../store';

export const NEW_SESSION_TITLE = '新会话';
export const NEW_SESSION_TIME = '刚刚';
export const TEMP_PREFIX = 'temp-';

export interface SessionEntry {
  id: string;
  title: string;
  timestamp: string;
  messageCount: number;
  isPermanent: boolean;
  workspacePath?: string;
}

export interface CurrentConversation {
  id: string | null;
  title: string;
  status: 'active';
  workspacePath?: string;
}

export const isTemporaryId = (id: string | null | undefined): boolean =>
  !!id && id.startsWith(TEMP_PREFIX);

const isProjectFolder = (folder: string | null | undefined): folder is string =>
  !!folder && folder !== UNLINKED_WORKSPACE;

function toEntry(row: ConversationRecord, messageCount: number): SessionEntry {
  return {
    id: String(row.id),
    title: row.title,
    timestamp: row.timestamp,
    messageCount,
    isPermanent: !!row.isPermanent,
    workspacePath: row.workspacePath || UNLINKED_WORKSPACE,
  };
}

const two = (n: number) => String(n).padStart(2, '0');

// The list shows it in a narrow column: month-day and the minute are enough.
function storedTimestamp(date: Date): string {
  return `${two(date.getMonth() + 1)}-${two(date.getDate())} ${two(date.getHours())}:${two(date.getMinutes())}`;
}

// Two new conversations in the same millisecond still get different ids.
let lastTemporaryTime = 0;
function temporaryId(): string {
  lastTemporaryTime = Math.max(Date.now(), lastTemporaryTime + 1);
  return TEMP_PREFIX + lastTemporaryTime;
}

// The conversation list and the current conversation, including the temporary one that lives
// until its first message is sent.
export function useSessions(fallbackProject?: string | null) {
  const [sessions, setSessionsState] = useState<SessionEntry[]>([]);
  const [currentSessionId, setCurrentSessionIdState] = useState<string | null>(null);
  const sessionsRef = useRef(sessions);
  const currentRef = useRef(currentSessionId);
  const pendingProject = useRef<string | null>(null);
  // A first send and its retry must store a temporary conversation once.
  const storing = useRef(new Map<string, Promise<string | undefined>>());

  const setSessions = useCallback(
    (update: SessionEntry[] | ((previous: SessionEntry[]) => SessionEntry[])) => {
      const next = typeof update === 'function' ? update(sessionsRef.current) : update;
      sessionsRef.current = next;
      setSessionsState(next);
    },
    [],
  );

  const setCurrentSessionId = useCallback(
    (update: string | null | ((previous: string | null) => string | null)) => {
      const next = typeof update === 'function' ? update(currentRef.current) : update;
      currentRef.current = next;
      setCurrentSessionIdState(next);
    },
    [],
  );

  useEffect(() => {
    let live = true;
    (async () => {
      await migrateProjects();
      const rows = await listConversations();
      const counts = await Promise.all(rows.map((row) => countMessages(String(row.id))));
      if (!live) return;
      const loaded = rows.map((row, i) => toEntry(row, counts[i]));
      const ids = new Set(loaded.map((entry) => entry.id));
      // Conversations begun before the list arrived stay in front of it.
      setSessions((previous) => [...previous.filter((entry) => !ids.has(entry.id)), ...loaded]);
    })().catch((error) => console.error('[useSessions] Failed to load conversations:', error));
    return () => {
      live = false;
    };
  }, [setSessions]);

  useEffect(
    () =>
      onMessagesChanged((conversationId) => {
        countMessages(conversationId).then(
          (messageCount) =>
            setSessions((previous) =>
              previous.map((entry) =>
                entry.id === conversationId ? { ...entry, messageCount } : entry,
              ),
            ),
          (error) => console.warn('[useSessions] Failed to count messages:', error),
        );
      }),
    [setSessions],
  );

  // The project's last conversation, for restoreLastSession when the project opens again.
  const remembered = useRef<string | null>(null);
  useEffect(() => {
    if (!currentSessionId || isTemporaryId(currentSessionId)) return;
    const entry = sessionsRef.current.find((s) => s.id === currentSessionId);
    if (!entry || !isProjectFolder(entry.workspacePath)) return;
    const key = entry.workspacePath + '\n' + currentSessionId;
    if (remembered.current === key) return;
    remembered.current = key;
    setLastSession(entry.workspacePath, currentSessionId).catch((error) =>
      console.warn('[useSessions] Failed to remember the last conversation:', error),
    );
  }, [currentSessionId, sessions]);

  const currentConversation = useMemo<CurrentConversation>(() => {
    const entry = sessions.find((s) => s.id === currentSessionId);
    return {
      id: currentSessionId,
      title: entry?.title ?? NEW_SESSION_TITLE,
      status: 'active',
      workspacePath: entry?.workspacePath,
    };
  }, [sessions, currentSessionId]);

  const handleNewSession = useCallback(
    (folder?: string | null, _title?: string): string => {
      const current = currentRef.current;
      if (
        current &&
        !isTemporaryId(current) &&
        !sessionsRef.current.some((s) => s.id === current)
      ) {
        return '';
      }
      pendingProject.current = isProjectFolder(folder) ? folder : null;
      const entry: SessionEntry = {
        id: temporaryId(),
        title: NEW_SESSION_TITLE,
        timestamp: NEW_SESSION_TIME,
        messageCount: 0,
        isPermanent: false,
      };
      if (isProjectFolder(folder)) entry.workspacePath = folder;
      setSessions((previous) => [entry, ...previous]);
      setCurrentSessionId(entry.id);
      return entry.id;
    },
    [setSessions, setCurrentSessionId],
  );

  const storeTemporary = useCallback(
    async (entry: SessionEntry, title: string, fallback: string): Promise<string | undefined> => {
      const temp = entry.id;
      const workspacePath = entry.workspacePath || fallback;
      const timestamp = storedTimestamp(new Date());
      let key: number;
      try {
        key = await saveConversation({ title, timestamp, status: 'active', workspacePath });
        await rekeyMessages(temp, String(key));
      } catch (error) {
        console.error('[useSessions] Failed to store the conversation:', error);
        return undefined;
      }
      const id = String(key);
      if (!sessionsRef.current.some((s) => s.id === temp)) {
        // Deleted while it was being stored: it must not come back at the next start.
        await deleteConversation(key).catch(() => undefined);
        return undefined;
      }
      noteStoredConversation(temp, id);
      setSessions((previous) =>
        previous.map((s) => (s.id === temp ? { ...s, id, title, timestamp, workspacePath } : s)),
      );
      setCurrentSessionId((current) => (current === temp ? id : current));
      return id;
    },
    [setSessions, setCurrentSessionId],
  );

  // Titles a conversation; a temporary one is stored, and the answer is its stored id.
  const handleUpdateSessionTitle = useCallback(
    async (id: string, title: string): Promise<string | undefined> => {
      const fallback = pendingProject.current || fallbackProject || UNLINKED_WORKSPACE;
      pendingProject.current = null;
      const inFlight = storing.current.get(id);
      if (inFlight) return inFlight;
      const entry = sessionsRef.current.find((s) => s.id === id);
      if (!entry) return undefined;
      if (!isTemporaryId(id)) {
        if (entry.title === NEW_SESSION_TITLE) {
          setSessions((previous) => previous.map((s) => (s.id === id ? { ...s, title } : s)));
          await updateConversation(id, { title }).catch((error) =>
            console.error('[useSessions] Failed to title the conversation:', error),
          );
        }
        return id;
      }
      setSessions((previous) => previous.map((s) => (s.id === id ? { ...s, title } : s)));
      const stored = storeTemporary(entry, title, fallback);
      storing.current.set(id, stored);
      try {
        return await stored;
      } finally {
        storing.current.delete(id);
      }
    },
    [fallbackProject, setSessions, storeTemporary],
  );

  const handleDeleteSession = useCallback(
    (id: string) => {
      cancelChatOf(id);
      const remaining = sessionsRef.current.filter((s) => s.id !== id);
      setSessions(remaining);
      deleteConversation(id).catch((error) =>
        console.error('[useSessions] Failed to delete the conversation:', error),
      );
      setCurrentSessionId((current) => (current === id ? (remaining[0]?.id ?? null) : current));
    },
    [setSessions, setCurrentSessionId],
  );

  const restoreLastSession = useCallback(
    async (folder: string) => {
      const id = await getLastSession(folder);
      if (!id) return;
      // The remembered conversation may have been deleted since.
      if (!(await AppDatabase.conversations.get(Number(id)))) return;
      setCurrentSessionId(String(id));
    },
    [setCurrentSessionId],
  );

  return {
    sessions,
    setSessions,
    currentSessionId,
    setCurrentSessionId,
    currentConversation,
    handleNewSession,
    handleDeleteSession,
    handleUpdateSessionTitle,
    restoreLastSession,
  };
}

export type UseSessions = ReturnType<typeof useSessions>;
