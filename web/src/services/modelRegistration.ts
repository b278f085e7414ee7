import type { ModelRegistration } from '../types/backend';
import type { Provider } from '../types/settings';
import { DEFAULT_CLI_PORT, backendHttpUrl } from './backendAddress';
import { ChatSocketClient } from './chatSocket';

export type RegisteredModel = Pick<Provider, 'apiUrl' | 'apiKey' | 'model' | 'type'>;

export function modelRegistration(
  modelId: string,
  apiUrl: string,
  apiKey: string,
  provider: string,
): ModelRegistration {
  return { name: modelId, apiUrl, apiKey, model: modelId, provider, timeout: 'PT120S' };
}

export function postModelRegistration(port: number, body: ModelRegistration): Promise<Response> {
  return fetch(backendHttpUrl(port, '/chat/models/add'), {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
}

// Announces a provider's model to the back end, and makes it the chosen one when asked.
// Never rejects: a chat goes on whatever the registration gave.
export async function registerModel(provider: RegisteredModel, select = false): Promise<void> {
  const port = ChatSocketClient.getInstance().getBackendPort() ?? DEFAULT_CLI_PORT;
  try {
    const body = modelRegistration(
      provider.model,
      provider.apiUrl,
      provider.apiKey,
      provider.type || 'openai',
    );
    const reply = await postModelRegistration(port, body);
    if (!reply.ok) {
      console.warn('[ChatView] 注册模型失败:', reply.status, await reply.text().catch(() => ''));
      return;
    }
    if (select) {
      await fetch(backendHttpUrl(port, '/chat/models/select'), {
        method: 'POST',
        headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
        body: 'modelName=' + encodeURIComponent(provider.model),
      });
    }
    console.log('[ChatView] 模型已注册:', provider.model);
  } catch (error) {
    console.warn('[ChatView] 注册模型失败:', error);
  }
}

export function selectModel(provider: RegisteredModel): Promise<void> {
  return registerModel(provider, true);
}
