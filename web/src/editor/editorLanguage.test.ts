import { expect, it } from 'vitest';
import { editorLanguageFor, placeholderLanguageFor } from './editorLanguage';

it.each([
  ['src/App.tsx', 'typescript'],
  ['a.PY', 'python'],
  ['/p/Dockerfile', 'plaintext'],
  ['/p/build.gradle', 'groovy'],
  ['conf.properties', 'ini'],
  ['Cargo.toml', 'ini'],
  ['page.vue', 'html'],
  ['run.BASH', 'shell'],
  ['main.kts', 'kotlin'],
  ['logo.svg', 'plaintext'],
  ['/a.b/README', 'plaintext'],
  ['x.constructor', 'plaintext'],
])('editor language of %s is %s', (path, id) => {
  expect(editorLanguageFor(path)).toBe(id);
});

it.each([
  ['a.py', 'Python'],
  ['a.PY', 'Plain Text'],
  ['App.tsx', 'TypeScript React'],
  ['style.scss', 'Plain Text'],
  ['Makefile', 'Plain Text'],
  ['x.toString', 'Plain Text'],
])('placeholder language of %s is %s', (name, display) => {
  expect(placeholderLanguageFor(name)).toBe(display);
});
