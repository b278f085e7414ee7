import type { OutgoingChatRequest, StreamFrameCallback, StreamFrame } from '../types/backend';
import { DEFAULT_CLI_PORT, backendWsUrl } from './backendAddress';

// One chat socket per request; frames go to the one registered callback.
export class ChatSocketClient {
  private static instance: ChatSocketClient | null = null;

  activeWs: WebSocket | null = null;
  private messageCallback: StreamFrameCallback | null = null;
  private backendPort: number | null = null;
  private workspacePath: string | null = null;
  // Bumped by every send and cancel, so a connection that opens after it was replaced or
  // cancelled is closed instead of taking over.
  private generation = 0;

  static getInstance(): ChatSocketClient {
    if (!ChatSocketClient.instance) ChatSocketClient.instance = new ChatSocketClient();
    return ChatSocketClient.instance;
  }

  setBackendPort(port: number | null): void {
    this.backendPort = port;
  }

  getBackendPort(): number | null {
    return this.backendPort;
  }

  setWorkspacePath(path: string | null): void {
    this.workspacePath = path;
  }

  registerCallback(callback: StreamFrameCallback): void {
    this.messageCallback = callback;
  }

  unregisterCallback(): void {
    this.messageCallback = null;
  }

  getWebSocketUrl(sessionId?: string): string {
    const query = new URLSearchParams();
    if (sessionId) query.append('sessionId', sessionId);
    if (this.workspacePath) query.append('X-Session-Cwd', this.workspacePath);
    return backendWsUrl(this.backendPort ?? DEFAULT_CLI_PORT, query.toString());
  }

  createConnection(sessionId?: string): Promise<WebSocket> {
    const url = this.getWebSocketUrl(sessionId);
    console.log('[WS] Connecting to:', url);
    return new Promise((resolve, reject) => {
      let ws: WebSocket;
      try {
        ws = new WebSocket(url);
      } catch (error) {
        console.error('[WS] Connection error', error);
        reject(new Error('WebSocket connection failed'));
        return;
      }
      const settle = () => {
        ws.onopen = null;
        ws.onerror = null;
        ws.onclose = null;
      };
      ws.onopen = () => {
        settle();
        console.log('[WS] Connected');
        resolve(ws);
      };
      ws.onerror = (event) => {
        settle();
        console.error('[WS] Connection error', event);
        reject(new Error('WebSocket connection failed'));
      };
      ws.onclose = () => {
        settle();
        reject(new Error('WebSocket closed before connected'));
      };
    });
  }

  // `onLost` runs when the server side closes the socket; a socket the page closes itself
  // ("[DONE]", a new send, cancel) never calls it.
  async sendMessage(request: OutgoingChatRequest, onLost?: () => void): Promise<void> {
    this.closeActive();
    const generation = this.generation;
    const { sessionId, ...frame } = request;
    let ws: WebSocket;
    try {
      ws = await this.createConnection(sessionId);
    } catch (error) {
      // A replaced request's failure is no longer the caller's concern.
      if (generation !== this.generation) return;
      throw error;
    }
    if (generation !== this.generation) {
      console.log('[WS] Request replaced before its socket opened');
      ws.close();
      return;
    }
    this.activeWs = ws;
    ws.onmessage = (event: MessageEvent) => this.handleFrame(ws, event.data);
    ws.onclose = () => {
      if (this.activeWs !== ws) return;
      this.activeWs = null;
      console.warn('[WS] Closed by the server');
      onLost?.();
    };
    ws.onerror = (event) => console.error('[WS] Socket error', event);
    ws.send(JSON.stringify(frame));
  }

  private handleFrame(ws: WebSocket, data: unknown): void {
    if (this.activeWs !== ws) return;
    if (typeof data === 'string' && data.trim() === '[DONE]') {
      this.activeWs = null;
      ws.close();
      return;
    }
    try {
      if (typeof data !== 'string') throw new Error('frame is not text');
      const frame: unknown = JSON.parse(data);
      if (typeof frame !== 'object' || frame === null || Array.isArray(frame)) {
        throw new Error('frame is not a JSON object');
      }
      this.messageCallback?.(frame as StreamFrame);
    } catch (error) {
      console.warn('[WS] Failed to parse message:', data, error);
    }
  }

  cancel(): void {
    this.closeActive();
  }

  closeActive(): void {
    this.generation += 1;
    const ws = this.activeWs;
    if (!ws) return;
    this.activeWs = null;
    ws.close();
  }
}

export function setBackendPort(port: number | null): void {
  ChatSocketClient.getInstance().setBackendPort(port);
}

export function setWorkspacePath(path: string | null): void {
  ChatSocketClient.getInstance().setWorkspacePath(path);
}
