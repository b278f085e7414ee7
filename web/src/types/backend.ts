// What passes over the wire between the page and the agent back end.

export type ConnectionStatus = 'connecting' | 'connected' | 'disconnected';

export interface ChatAttachment {
  type: 'image' | 'file';
  name: string;
  data: string;
  mimeType: string;
}

// The first and only frame the page sends on a chat socket.
export interface ChatRequest {
  input: string;
  model: string;
  agent: string;
  cwd?: string;
  attachments?: ChatAttachment[];
}

// What `sendMessage` takes: the request plus the conversation id for the socket's URL.
export interface OutgoingChatRequest extends ChatRequest {
  sessionId?: string;
}

export interface StreamFrame {
  type: string;
  text?: string;
  sessionId?: string;
  toolName?: string;
  args?: unknown;
  modelName?: string;
  totalTokens?: number;
  elapsedMs?: number;
}

export type StreamFrameCallback = (frame: StreamFrame) => void;

export interface ModelRegistration {
  name: string;
  apiUrl: string;
  apiKey: string;
  model: string;
  provider: string;
  timeout: 'PT120S';
}

export interface RemoteModel {
  id: string;
  ownedBy?: string;
}

export interface SlashCommand {
  name: string;
  description: string;
}

export interface RemoteMessage {
  role?: string;
  content: string;
}
