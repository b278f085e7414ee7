// What the chat input collects and hands to the chat view.

// One entry of the model picker, made from a provider (or one of its available models).
export interface ModelChoice {
  id: string;
  // The provider the entry came from; the entry id alone cannot always tell it.
  providerId: string;
  type: string;
  name: string;
  apiUrl: string;
  apiKey: string;
  model: string;
  enabled: true;
}

export interface AgentPreset {
  id: string;
  name: string;
  icon: string;
  description: string;
}

export type ChatModeKey = 'default' | 'agent' | 'plan' | 'auto';

export interface ChatMode {
  key: ChatModeKey;
  label: string;
  desc: string;
  icon: string;
}

export interface InputAttachment {
  id: string;
  name: string;
  type: 'image' | 'text';
  // An image as a data URL with its media type, a text file as its text.
  content: string;
  path?: string;
}

// A "#" reference whose file could not be read.
export interface ContextTag {
  id: string;
  type: 'file';
  name: string;
  path: string;
}

export interface SendOptions {
  model: string;
  modelName: string;
  agent: string;
  contexts: ContextTag[];
  attachments: InputAttachment[];
}
