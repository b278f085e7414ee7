import type { IconName } from './iconPaths';

const BY_EXTENSION: Record<string, IconName> = {
  ts: 'file-ts',
  tsx: 'file-ts',
  js: 'file-js',
  jsx: 'file-js',
  mjs: 'file-js',
  json: 'file-json',
  css: 'file-css',
  scss: 'file-css',
  less: 'file-css',
  html: 'file-html',
  htm: 'file-html',
  md: 'file-md',
  mdx: 'file-md',
  java: 'file-java',
  rs: 'file-rs',
  py: 'file-py',
  png: 'file-img',
  jpg: 'file-img',
  jpeg: 'file-img',
  gif: 'file-img',
  svg: 'file-img',
  ico: 'file-img',
  webp: 'file-img',
  lock: 'file-lock',
  yml: 'file-yml',
  yaml: 'file-yml',
  toml: 'file-yml',
};

// The icon for a file name, by the text after its last "." (the whole name without one).
export function fileIconFor(name: string): IconName {
  const extension = name.slice(name.lastIndexOf('.') + 1).toLowerCase();
  return Object.hasOwn(BY_EXTENSION, extension) ? BY_EXTENSION[extension] : 'file';
}
