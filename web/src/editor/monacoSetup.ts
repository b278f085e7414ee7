import { loader, type Monaco } from '@monaco-editor/react';
import { editorClipboardService } from './editorClipboard';

// The editor's own files are served from the page's origin, never from a CDN.
loader.config({ paths: { vs: '/vs' } });

const WORKERS: Record<string, string> = {
  json: 'json',
  css: 'css',
  scss: 'css',
  less: 'css',
  html: 'html',
  handlebars: 'html',
  razor: 'html',
  typescript: 'ts',
  javascript: 'ts',
};

export function workerUrl(label: string): string {
  return `/vs/workers/${Object.hasOwn(WORKERS, label) ? WORKERS[label] : 'editor'}.js`;
}

// The editor's main file installs blob: workers, which the content policy refuses (the editor
// would then run its workers on the page's thread). Replaced once it has loaded and before the
// first editor asks for a worker.
export function installWorkers(_monaco: Monaco): void {
  self.MonacoEnvironment = {
    getWorker: (_moduleId: string, label: string) =>
      new Worker(workerUrl(label), { type: 'module', name: label }),
  };
}

let servicesReady = false;

// Runs before each editor is made. The editor's shared services take their replacements only
// from the first editor made in the page, and the wrapper makes a model (which sets them up)
// before its editor: a detached editor made first hands over ours.
export function prepareEditor(monaco: Monaco): void {
  installWorkers(monaco);
  if (servicesReady) return;
  servicesReady = true;
  monaco.editor
    .create(
      document.createElement('div'),
      { model: null },
      {
        clipboardService: editorClipboardService(),
      },
    )
    .dispose();
}
