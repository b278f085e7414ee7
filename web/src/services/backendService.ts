import { isNativeHost } from '../platform/bridge';
import * as dialog from '../platform/dialog';
import { DEFAULT_CLI_PORT, backendWsUrl } from './backendAddress';
import { fileService } from './fileService';

const ATTEMPT_TIMEOUT_MS = 1_000;
const RETRY_PAUSE_MS = 500;
const DEFAULT_ATTEMPTS = 60;

// Waits until the back end's /ws path accepts a connection: one attempt at a time, each ended
// by the first of open, error or its timer. Never rejects.
export function waitForReady(port: number, attempts = DEFAULT_ATTEMPTS): Promise<boolean> {
  return new Promise((resolve) => {
    let counter = 0;

    const attempt = () => {
      counter += 1;
      let ws: WebSocket | null = null;
      let ended = false;
      let timer: ReturnType<typeof setTimeout> | undefined;

      const end = () => {
        ended = true;
        clearTimeout(timer);
        if (ws) {
          ws.onopen = null;
          ws.onerror = null;
          ws.onclose = null;
        }
      };
      const failed = () => {
        if (ended) return;
        end();
        if (counter < attempts) setTimeout(attempt, RETRY_PAUSE_MS);
        else resolve(false);
      };

      try {
        ws = new WebSocket(backendWsUrl(port));
      } catch {
        failed();
        return;
      }
      timer = setTimeout(() => {
        if (ended) return;
        end();
        ws?.close();
        if (counter < attempts) {
          setTimeout(attempt, RETRY_PAUSE_MS);
        } else {
          console.warn('[backendService] 后端就绪超时');
          resolve(false);
        }
      }, ATTEMPT_TIMEOUT_MS);
      ws.onopen = () => {
        if (ended) return;
        const open = ws;
        end();
        open?.close();
        console.log('[backendService] 后端就绪');
        resolve(true);
      };
      ws.onerror = failed;
      // A socket that closes before it opened failed as surely as one that reported an error.
      ws.onclose = failed;
    };

    attempt();
  });
}

function isBusyPortMessage(text: string): boolean {
  return text.includes('端口') && text.includes('已被其他程序占用');
}

async function showMessage(text: string): Promise<void> {
  try {
    await dialog.message(text, { kind: 'error' });
  } catch {
    window.alert(text);
  }
}

// A start's result: the port that answers, or null and why (null when there is nothing to say).
export interface StartOutcome {
  port: number | null;
  problem: string | null;
}

export const START_TIMEOUT_TEXT = '后端启动超时';

export const backendService = {
  // The started port once the back end answers, else null. Never rejects.
  async start(workspacePath: string, port: number = DEFAULT_CLI_PORT): Promise<number | null> {
    return (await backendService.startWithReason(workspacePath, port)).port;
  },

  // The start, keeping why it failed so the page can show it where the user looks.
  async startWithReason(
    workspacePath: string,
    port: number = DEFAULT_CLI_PORT,
  ): Promise<StartOutcome> {
    if (!isNativeHost()) {
      console.warn('[backendService] 不在桌面应用中运行，无法启动后端');
      return { port: null, problem: null };
    }
    try {
      await fileService.writeLog(
        'backendService.start called, workspacePath=' + workspacePath + ', port=' + port,
      );
      console.log('[backendService] 启动后端...', workspacePath, port);
      const pid = await fileService.startBackend(workspacePath, port);
      await fileService.writeLog('startBackend returned PID=' + pid);
      console.log('[backendService] 后端进程 PID:', pid);
    } catch (error) {
      const text = error instanceof Error ? error.message : String(error);
      await fileService.writeLog('start failed: ' + text);
      if (isBusyPortMessage(text)) void showMessage(text);
      console.warn('[backendService] 后端启动失败:', error);
      return { port: null, problem: text };
    }
    if (await waitForReady(port)) {
      await fileService.writeLog('backend ready on port ' + port);
      return { port, problem: null };
    }
    await fileService.writeLog('waitForReady timeout');
    console.error('[backendService] 后端启动超时');
    return { port: null, problem: START_TIMEOUT_TEXT };
  },

  async stop(): Promise<void> {
    console.log('[backendService] 停止后端');
    await fileService.stopBackend();
  },

  async isRunning(): Promise<boolean> {
    return fileService.backendStatus();
  },
};
