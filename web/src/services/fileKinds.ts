// The text after the last "." of a path, in lower case; the whole path when it has none.
export function extensionOf(path: string): string {
  return path.slice(path.lastIndexOf('.') + 1).toLowerCase();
}

const LANGUAGES: Record<string, string> = {
  ts: 'TypeScript',
  tsx: 'TypeScript React',
  js: 'JavaScript',
  jsx: 'JavaScript React',
  json: 'JSON',
  css: 'CSS',
  scss: 'SCSS',
  less: 'Less',
  html: 'HTML',
  md: 'Markdown',
  py: 'Python',
  java: 'Java',
  rs: 'Rust',
  go: 'Go',
  vue: 'Vue',
  xml: 'XML',
  yaml: 'YAML',
  yml: 'YAML',
  toml: 'TOML',
  sh: 'Shell',
  bash: 'Bash',
};

// SVG is missing on purpose: it opens as text.
const IMAGE_TYPES: Record<string, string> = {
  png: 'image/png',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  gif: 'image/gif',
  bmp: 'image/bmp',
  webp: 'image/webp',
  ico: 'image/x-icon',
  tiff: 'image/tiff',
  tif: 'image/tiff',
  avif: 'image/avif',
};

export function getLanguageFromPath(path: string): string {
  return Object.hasOwn(LANGUAGES, extensionOf(path)) ? LANGUAGES[extensionOf(path)] : 'Plain Text';
}

export function isImageFile(path: string): boolean {
  return Object.hasOwn(IMAGE_TYPES, extensionOf(path));
}

export function imageMimeType(path: string): string {
  return isImageFile(path) ? IMAGE_TYPES[extensionOf(path)] : 'image/png';
}
