// The editor's language id for a path: the text after its last "." in lower case (the whole
// path when it has none); anything unknown is plain text.
const EDITOR_LANGUAGES: Record<string, string> = {
  ts: 'typescript',
  tsx: 'typescript',
  js: 'javascript',
  jsx: 'javascript',
  json: 'json',
  css: 'css',
  scss: 'scss',
  less: 'less',
  html: 'html',
  vue: 'html',
  md: 'markdown',
  py: 'python',
  java: 'java',
  rs: 'rust',
  go: 'go',
  xml: 'xml',
  yaml: 'yaml',
  yml: 'yaml',
  toml: 'ini',
  properties: 'ini',
  sh: 'shell',
  bash: 'shell',
  sql: 'sql',
  gradle: 'groovy',
  kt: 'kotlin',
  kts: 'kotlin',
};

export function editorLanguageFor(path: string): string {
  const ext = path.slice(path.lastIndexOf('.') + 1).toLowerCase();
  return Object.hasOwn(EDITOR_LANGUAGES, ext) ? EDITOR_LANGUAGES[ext] : 'plaintext';
}

// The display language of the placeholder for a file that could not be read. Matched with the
// letter case as written, unlike the language of a file that was read.
const PLACEHOLDER_LANGUAGES: Record<string, string> = {
  ts: 'TypeScript',
  tsx: 'TypeScript React',
  js: 'JavaScript',
  jsx: 'JavaScript React',
  json: 'JSON',
  css: 'CSS',
  html: 'HTML',
  md: 'Markdown',
  java: 'Java',
  rs: 'Rust',
  py: 'Python',
  go: 'Go',
};

export function placeholderLanguageFor(name: string): string {
  const ext = name.slice(name.lastIndexOf('.') + 1);
  return Object.hasOwn(PLACEHOLDER_LANGUAGES, ext) ? PLACEHOLDER_LANGUAGES[ext] : 'Plain Text';
}
