import type { Monaco } from '@monaco-editor/react';
import { describe, expect, it, vi } from 'vitest';
import { LARGE_TEXT_LENGTH, modelLanguageFor } from './largeText';

function fakeMonaco() {
  const registered: { id: string; loader?: () => Promise<unknown> }[] = [
    {
      id: 'typescript',
      loader: async () => ({ conf: { comments: {} }, language: { tokenizer: {} } }),
    },
    { id: 'python' },
  ];
  const factories = new Map<string, { create(): Promise<unknown> }>();
  const languages = {
    getLanguages: () => registered,
    register: vi.fn((def: { id: string }) => registered.push(def)),
    registerTokensProviderFactory: (id: string, f: { create(): Promise<unknown> }) =>
      factories.set(id, f),
    setLanguageConfiguration: vi.fn(),
  };
  return { monaco: { languages } as unknown as Monaco, languages, factories };
}

describe('modelLanguageFor', () => {
  it.each([
    ['typescript', LARGE_TEXT_LENGTH, 'typescript'],
    ['typescript', LARGE_TEXT_LENGTH + 1, 'typescript-large'],
    ['json', LARGE_TEXT_LENGTH + 1, 'json-large'],
    ['python', LARGE_TEXT_LENGTH + 1, 'python'],
    ['plaintext', LARGE_TEXT_LENGTH + 1, 'plaintext'],
  ])('%s of %i characters → %s', (language, length, expected) => {
    expect(modelLanguageFor(fakeMonaco().monaco, language, length)).toBe(expected);
  });

  it('registers a large language once, with the colours and brackets of the real one', async () => {
    const { monaco, languages, factories } = fakeMonaco();
    modelLanguageFor(monaco, 'typescript', LARGE_TEXT_LENGTH + 1);
    modelLanguageFor(monaco, 'typescript', LARGE_TEXT_LENGTH * 2);
    expect(languages.register).toHaveBeenCalledTimes(1);
    expect(await factories.get('typescript-large')!.create()).toEqual({ tokenizer: {} });
    expect(languages.setLanguageConfiguration).toHaveBeenCalledWith('typescript-large', {
      comments: {},
    });
  });
});
