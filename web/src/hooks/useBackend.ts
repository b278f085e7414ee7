import { useCallback, useEffect, useRef, useState } from 'react';
import { DEFAULT_CLI_PORT, backendHttpUrl, backendWsUrl } from '../services/backendAddress';
import { backendService, type StartOutcome } from '../services/backendService';
import { setBackendPort as setClientPort } from '../services/chatSocket';
import { fileService } from '../services/fileService';
import type { ImportedProviders } from '../services/modelImport';
import { settingsService } from '../services/settingsService';
import type { ConnectionStatus } from '../types/backend';
import type { AppSettings } from '../types/settings';

// Short, so the status bar follows a back end that goes or comes back within seconds; while
// the standing socket is open a probe sends nothing.
export const PROBE_INTERVAL_MS = 3_000;

export type SettingsUpdater = (update: (current: AppSettings) => AppSettings) => void;

// Imported providers join whatever the settings hold by the time the update applies.
function withImported(current: AppSettings, imported: ImportedProviders): AppSettings {
  const known = new Set(current.providers.map((p) => p.id));
  return {
    ...current,
    providers: [...current.providers, ...imported.providers.filter((p) => !known.has(p.id))],
    activeProviderId: imported.activeProviderId || current.activeProviderId,
  };
}

// Brings the user's global chat model's remote models into the settings. It waits for the
// stored settings first, so the page's initial record can never be saved over them.
async function importGlobalModels(
  port: number,
  updateSettings: SettingsUpdater,
  settingsLoaded: Promise<AppSettings>,
): Promise<void> {
  const global = await fileService.readGlobalChatModel();
  if (!global?.apiUrl) return;
  let loaded: AppSettings;
  try {
    loaded = await settingsLoaded;
  } catch (error) {
    console.warn('[backendService] 设置未能加载，跳过模型导入:', error);
    return;
  }
  const imported = await settingsService.fetchModelsFromBackend(
    port,
    global.apiUrl,
    global.apiKey,
    loaded.providers,
  );
  if (!imported) return;
  updateSettings((current) => {
    const next = withImported(current, imported);
    settingsService.save(next).catch((error: unknown) => {
      console.error('[settingsService] 保存设置失败:', error);
    });
    return next;
  });
}

export function useBackend() {
  const [backendPort, setBackendPort] = useState<number | null>(null);
  const backendPortRef = useRef<number>(DEFAULT_CLI_PORT);
  const [backendStatus, setBackendStatus] = useState<ConnectionStatus>('connecting');
  // Why the last start failed, until a back end answers.
  const [startProblem, setStartProblem] = useState<string | null>(null);
  const statusSocket = useRef<WebSocket | null>(null);
  const mounted = useRef(false);

  const connected = useCallback(() => {
    setBackendStatus('connected');
    setStartProblem(null);
  }, []);

  const probeRef = useRef<() => Promise<void>>(async () => undefined);

  // The standing socket tells at once when the back end goes: its close probes straight away.
  const openStatusSocket = useCallback(() => {
    if (!mounted.current || statusSocket.current) return;
    let socket: WebSocket;
    try {
      socket = new WebSocket(backendWsUrl(DEFAULT_CLI_PORT));
    } catch {
      return;
    }
    statusSocket.current = socket;
    let opened = false;
    socket.onopen = () => {
      opened = true;
      connected();
    };
    socket.onclose = socket.onerror = () => {
      if (statusSocket.current !== socket) return;
      statusSocket.current = null;
      if (opened) void probeRef.current();
    };
  }, [connected]);

  const probe = useCallback(async () => {
    if (statusSocket.current?.readyState === WebSocket.OPEN) {
      connected();
      return;
    }
    let ok = false;
    try {
      ok = (await fetch(backendHttpUrl(DEFAULT_CLI_PORT, '/chat/models'))).ok;
    } catch {
      ok = false;
    }
    if (ok) {
      connected();
      // A port already known stays; the chat follows backendPort below.
      setBackendPort((port) => port ?? DEFAULT_CLI_PORT);
      openStatusSocket();
    } else {
      setBackendStatus((status) => (status === 'connecting' ? 'connecting' : 'disconnected'));
    }
  }, [connected, openStatusSocket]);
  probeRef.current = probe;

  useEffect(() => {
    mounted.current = true;
    void probe();
    openStatusSocket();
    const timer = setInterval(() => void probe(), PROBE_INTERVAL_MS);
    return () => {
      mounted.current = false;
      clearInterval(timer);
      const socket = statusSocket.current;
      statusSocket.current = null;
      if (socket) {
        socket.onopen = socket.onclose = socket.onerror = null;
        socket.close();
      }
    };
  }, [probe, openStatusSocket]);

  useEffect(() => {
    setClientPort(backendPort);
  }, [backendPort]);

  const startBackend = useCallback(
    async (port: number, updateSettings: SettingsUpdater, settingsLoaded: Promise<AppSettings>) => {
      // Its failure is handled by the import, which may await it only much later.
      settingsLoaded.catch(() => undefined);
      setBackendStatus('connecting');
      void fileService.writeLog('Starting backend on port ' + port);
      let outcome: StartOutcome;
      try {
        outcome = await backendService.startWithReason('', port);
      } catch (error) {
        outcome = { port: null, problem: error instanceof Error ? error.message : String(error) };
      }
      const started = outcome.port;
      if (started === null) {
        setBackendPort(null);
        setBackendStatus('disconnected');
        setStartProblem(outcome.problem);
        return;
      }
      backendPortRef.current = started;
      setBackendPort(started);
      connected();
      setClientPort(started);
      // The back end is up whatever the import gives; its failures are only logged.
      try {
        await importGlobalModels(started, updateSettings, settingsLoaded);
      } catch (error) {
        console.error('[backendService] 导入模型失败:', error);
      }
    },
    [connected],
  );

  return { backendPort, backendPortRef, backendStatus, startProblem, startBackend };
}
