import type { AppSettings, Provider } from '../../types/settings';

const same = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);

// Providers by id: the user's edits, additions and removals win; what changed meanwhile
// (an import, a reload) stays where the user left it alone.
function mergeProviders(base: Provider[], edited: Provider[], current: Provider[]): Provider[] {
  const byId = (list: Provider[]) => new Map(list.map((p) => [p.id, p]));
  const baseById = byId(base);
  const currentById = byId(current);
  const editedIds = new Set(edited.map((p) => p.id));
  const merged: Provider[] = [];
  for (const provider of edited) {
    const before = baseById.get(provider.id);
    const now = currentById.get(provider.id);
    if (before && same(before, provider)) {
      // untouched by the user: the present version, or gone when removed meanwhile
      if (now) merged.push(now);
    } else {
      merged.push(provider);
    }
  }
  for (const provider of current) {
    if (!baseById.has(provider.id) && !editedIds.has(provider.id)) merged.push(provider);
  }
  return merged;
}

// The saved copy: the user's changes (edited against base, the settings when the dialog
// opened) laid over the host's settings of now.
export function mergeSettings(
  base: AppSettings,
  edited: AppSettings,
  current: AppSettings,
): AppSettings {
  const result: Record<string, unknown> = { ...current };
  const keys = new Set([...Object.keys(base), ...Object.keys(edited), ...Object.keys(current)]);
  for (const key of keys) {
    if (key === 'providers') continue;
    const k = key as keyof AppSettings;
    if (!same(base[k], edited[k])) result[key] = edited[k];
  }
  result.providers = mergeProviders(base.providers, edited.providers, current.providers);
  const merged = result as unknown as AppSettings;
  if (
    merged.activeProviderId !== '' &&
    !merged.providers.some(
      (p) => p.id === merged.activeProviderId || merged.activeProviderId.startsWith(p.id + '__'),
    )
  ) {
    merged.activeProviderId = merged.providers[0]?.id ?? '';
  }
  return merged;
}
