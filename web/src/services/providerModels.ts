import type { RemoteModel } from '../types/backend';
import { backendHttpUrl } from './backendAddress';

export type ModelListReply =
  { kind: 'models'; models: RemoteModel[] } | { kind: 'rejected' } | { kind: 'empty' };

// The provider's model list through the back end. A request that cannot be made rejects.
export async function fetchModelList(
  port: number,
  apiUrl: string,
  apiKey: string,
  provider: string,
): Promise<ModelListReply> {
  // The query carries the API key: this address is never logged.
  const url =
    backendHttpUrl(port, '/chat/models/fetch') +
    '?apiUrl=' +
    encodeURIComponent(apiUrl) +
    '&apiKey=' +
    encodeURIComponent(apiKey) +
    '&provider=' +
    encodeURIComponent(provider);
  const reply = await fetch(url);
  if (!reply.ok) return { kind: 'rejected' };
  const body = (await reply.json()) as { data?: unknown } | null;
  const list = body?.data;
  if (!Array.isArray(list) || list.length === 0) return { kind: 'empty' };
  const models = list.filter(
    (model): model is RemoteModel =>
      typeof model === 'object' && model !== null && typeof model.id === 'string',
  );
  return models.length > 0 ? { kind: 'models', models } : { kind: 'empty' };
}
