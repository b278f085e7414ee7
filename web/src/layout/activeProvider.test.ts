import { describe, expect, it } from 'vitest';
import type { Provider } from '../types/settings';
import { activeModelChanged, findActiveModel } from './activeProvider';

const provider = (id: string, model: string, extra: Partial<Provider> = {}): Provider => ({
  id,
  type: 'openai',
  name: id,
  apiUrl: 'https://api.example/' + id,
  apiKey: 'k-' + id,
  model,
  enabled: true,
  ...extra,
});
const providers = [provider('p1', 'm1'), provider('p__2', 'm3')];

describe('findActiveModel', () => {
  it.each([
    ['p1', 'p1', 'm1'],
    ['p1__m2', 'p1', 'm2'],
    ['p1__', 'p1', 'm1'],
    ['p__2', 'p__2', 'm3'],
    ['nope', null, null],
    ['nope__m1', null, null],
    ['', null, null],
  ])('%s', (id, providerId, model) => {
    const found = findActiveModel(providers, id);
    expect(found?.provider.id ?? null).toBe(providerId);
    expect(found?.model ?? null).toBe(model);
  });
});

describe('activeModelChanged', () => {
  const p1 = findActiveModel(providers, 'p1');
  it.each([
    ['none before', null, p1, false, true],
    ['same', p1, p1, false, false],
    ['id changed', p1, p1, true, true],
    ['key changed', p1, { provider: { ...providers[0], apiKey: 'new' }, model: 'm1' }, false, true],
    ['model changed', p1, { provider: providers[0], model: 'm2' }, false, true],
    ['none after', p1, null, true, false],
  ])('%s', (_name, before, after, idChanged, expected) => {
    expect(activeModelChanged(before, after, idChanged)).toBe(expected);
  });
});
