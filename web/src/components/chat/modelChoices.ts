import { presetFor } from '../../services/providerPresets';
import type { ModelChoice } from '../../types/chat';
import type { Provider } from '../../types/settings';

// The model list of the picker, in provider order; disabled providers give nothing.
export function buildModelChoices(providers: Provider[]): ModelChoice[] {
  const choices: ModelChoice[] = [];
  for (const provider of providers) {
    if (!provider.enabled) continue;
    const base = {
      providerId: provider.id,
      type: provider.type,
      name: provider.name,
      apiUrl: provider.apiUrl,
      apiKey: provider.apiKey,
      enabled: true as const,
    };
    if (provider.availableModels && provider.availableModels.length > 0) {
      for (const remote of provider.availableModels) {
        choices.push({ ...base, id: provider.id + '__' + remote.id, model: remote.id });
      }
    } else if (provider.model) {
      choices.push({ ...base, id: provider.id, model: provider.model });
    }
  }
  return choices;
}

// A choice id split at its first "__": the provider before it, the model after it.
export function splitChoice(choiceId: string): { providerId: string; modelId?: string } {
  const at = choiceId.indexOf('__');
  if (at < 0) return { providerId: choiceId };
  return { providerId: choiceId.slice(0, at), modelId: choiceId.slice(at + 2) };
}

// Which entry is chosen for the settings' active provider. A bare provider id whose provider
// lists its models picks the entry of that provider's own model (else its first entry), not the
// list's first entry; an empty list keeps the current choice.
export function pickChoice(
  providers: Provider[],
  choices: ModelChoice[],
  activeProviderId: string | undefined,
  current: string,
): string {
  if (activeProviderId) {
    if (choices.some((choice) => choice.id === activeProviderId)) return activeProviderId;
    const own = choices.filter((choice) => choice.providerId === activeProviderId);
    if (own.length > 0) {
      const model = providers.find((provider) => provider.id === activeProviderId)?.model;
      return (own.find((choice) => choice.model === model) ?? own[0]).id;
    }
  }
  return choices.length > 0 ? choices[0].id : current;
}

// The name a choice is shown by: its preset model's label, else its model id.
export function choiceLabel(choice: Pick<ModelChoice, 'type' | 'model'>): string {
  return (
    presetFor(choice.type)?.models.find((m) => m.value === choice.model)?.label ?? choice.model
  );
}
