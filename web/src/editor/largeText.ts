import type { Monaco } from '@monaco-editor/react';
import type { languages } from 'monaco-editor';

// Above this many characters a text is large: whatever works over the whole text on each
// keystroke or pause is turned off for it.
export const LARGE_TEXT_LENGTH = 1024 * 1024;

// Languages whose services run in a worker over the whole text (the TypeScript program, the
// JSON, CSS and HTML services). A large text would be parsed and checked there again after every
// pause in typing, and the worker keeps what it built (gigabytes for a 20 MB source) after the
// tab is closed. A large text gets a language of its own instead: the same colours, brackets and
// comments, none of the services.
const WORKER_LANGUAGES = new Set([
  'typescript',
  'javascript',
  'json',
  'css',
  'scss',
  'less',
  'html',
]);

interface LanguageModule {
  conf?: languages.LanguageConfiguration;
  language?: languages.IMonarchLanguage;
}
type Definition = languages.ILanguageExtensionPoint & { loader?: () => Promise<LanguageModule> };

export function modelLanguageFor(monaco: Monaco, languageId: string, length: number): string {
  if (length <= LARGE_TEXT_LENGTH || !WORKER_LANGUAGES.has(languageId)) return languageId;
  const id = `${languageId}-large`;
  const known = monaco.languages.getLanguages() as Definition[];
  if (known.some((language) => language.id === id)) return id;
  monaco.languages.register({ id });
  const loader = known.find((language) => language.id === languageId)?.loader;
  if (loader) {
    monaco.languages.registerTokensProviderFactory(id, {
      async create() {
        const module = await loader();
        if (module.conf) monaco.languages.setLanguageConfiguration(id, module.conf);
        return module.language ?? null;
      },
    });
  }
  return id;
}
