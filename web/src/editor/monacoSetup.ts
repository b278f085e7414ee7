import { loader, type Monaco } from '@monaco-editor/react';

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
