import type { RemoteModel } from '../types/backend';
import type { Provider } from '../types/settings';
import { fetchModelList } from './providerModels';
import { modelRegistration, postModelRegistration } from './modelRegistration';

export interface ImportedProviders {
  providers: Provider[];
  activeProviderId: string;
}

function derivedId(modelId: string): string {
  return 'model_' + modelId.replace(/[^a-zA-Z0-9_-]/g, '_');
}

async function fetchRemoteModels(
  port: number,
  apiUrl: string,
  apiKey: string,
  provider: string,
): Promise<RemoteModel[] | null> {
  const reply = await fetchModelList(port, apiUrl, apiKey, provider);
  return reply.kind === 'models' ? reply.models : null;
}

// Makes one provider per remote model that the list does not hold yet, registering each model
// the back end does not know from the given providers. Never rejects.
export async function fetchModelsFromBackend(
  port: number,
  apiUrl: string,
  apiKey: string,
  providers: Provider[],
  provider = 'openai',
): Promise<ImportedProviders | null> {
  try {
    const remote = await fetchRemoteModels(port, apiUrl, apiKey, provider);
    if (!remote) return null;
    // id -> model id of every provider known so far, the new ones included.
    const taken = new Map(providers.map((p) => [p.id, p.model]));
    const knownModels = new Set(providers.map((p) => p.model));
    const made: Provider[] = [];
    for (const model of remote) {
      const base = derivedId(model.id);
      let id = base;
      let copy = 1;
      let imported = false;
      // Ids like "a/b" and "a_b" derive the same text; the later one takes a numbered id.
      while (taken.has(id)) {
        if (taken.get(id) === model.id) {
          imported = true;
          break;
        }
        copy += 1;
        id = base + '_' + copy;
      }
      if (imported) continue;
      taken.set(id, model.id);
      made.push({
        id,
        type: 'custom',
        name: model.ownedBy || '远程',
        apiUrl,
        apiKey,
        model: model.id,
        enabled: true,
      });
      if (knownModels.has(model.id)) continue;
      knownModels.add(model.id);
      try {
        await postModelRegistration(port, modelRegistration(model.id, apiUrl, apiKey, 'openai'));
      } catch (error) {
        console.warn('[settingsService] 注入模型到CLI失败:', model.id, error);
      }
    }
    if (made.length === 0) return null;
    const all = [...providers, ...made];
    return { providers: all, activeProviderId: providers.length === 0 ? all[0].id : '' };
  } catch (error) {
    console.error('[settingsService] 获取远程模型列表失败:', error);
    return null;
  }
}
