import type { Provider } from '../types/settings';

export interface ActiveModel {
  provider: Provider;
  model: string;
}

// `activeProviderId` is a provider id or a model choice "provider__model": the provider is
// the part before the first "__", the model the part after it, else the provider's own.
export function findActiveModel(
  providers: Provider[],
  activeProviderId: string,
): ActiveModel | null {
  if (!activeProviderId) return null;
  const exact = providers.find((p) => p.id === activeProviderId);
  if (exact) return { provider: exact, model: exact.model };
  const cut = activeProviderId.indexOf('__');
  if (cut < 0) return null;
  const provider = providers.find((p) => p.id === activeProviderId.slice(0, cut));
  if (!provider) return null;
  return { provider, model: activeProviderId.slice(cut + 2) || provider.model };
}

// Whether a settings change must tell the back end which model to use.
export function activeModelChanged(
  before: ActiveModel | null,
  after: ActiveModel | null,
  idChanged: boolean,
): boolean {
  if (!after) return false;
  if (!before || idChanged) return true;
  const a = before.provider;
  const b = after.provider;
  return (
    a.apiUrl !== b.apiUrl ||
    a.apiKey !== b.apiKey ||
    a.type !== b.type ||
    before.model !== after.model
  );
}
