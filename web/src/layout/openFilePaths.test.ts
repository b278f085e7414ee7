import { describe, expect, it } from 'vitest';
import type { EditorFile } from '../types/editor';
import { baseName } from '../services/workspacePaths';
import { closeDeleted, repointOpenFiles } from './openFilePaths';

const file = (path: string): EditorFile => ({
  path,
  name: baseName(path),
  content: '',
  modified: false,
  language: 'Plain Text',
});
const paths = (files: EditorFile[]) => files.map((f) => f.path);

describe('repointOpenFiles', () => {
  const open = ['/p/src/a.ts', '/p/src/lib/b.ts', '/p/src2/c.ts', '/p/x.ts'].map(file);

  it.each([
    // from, to, active before → open paths after, active after
    [
      '/p/x.ts',
      '/p/y.ts',
      '/p/x.ts',
      ['/p/src/a.ts', '/p/src/lib/b.ts', '/p/src2/c.ts', '/p/y.ts'],
      '/p/y.ts',
    ],
    [
      '/p/src',
      '/p/core',
      '/p/src/lib/b.ts',
      ['/p/core/a.ts', '/p/core/lib/b.ts', '/p/src2/c.ts', '/p/x.ts'],
      '/p/core/lib/b.ts',
    ],
    [
      '/p/src',
      '/q/src',
      '/p/src2/c.ts',
      ['/q/src/a.ts', '/q/src/lib/b.ts', '/p/src2/c.ts', '/p/x.ts'],
      '/p/src2/c.ts',
    ],
  ])('%s → %s', (from, to, active, after, activeAfter) => {
    const next = repointOpenFiles({ openFiles: open, activeFilePath: active }, from, to);
    expect(paths(next.openFiles)).toEqual(after);
    expect(next.openFiles.map((f) => f.name)).toEqual(after.map(baseName));
    expect(next.activeFilePath).toBe(activeAfter);
  });

  it('takes "\\" as part of a name, never as a separator', () => {
    const odd = [file('/p/a\\b.txt'), file('/p/a/b.txt')];
    const next = repointOpenFiles({ openFiles: odd, activeFilePath: null }, '/p/a', '/p/z');
    expect(paths(next.openFiles)).toEqual(['/p/a\\b.txt', '/p/z/b.txt']);
    expect(next.openFiles[0].name).toBe('a\\b.txt');
    const renamed = repointOpenFiles(
      { openFiles: odd, activeFilePath: null },
      '/p/a\\b.txt',
      '/p/c\\d.txt',
    );
    expect(renamed.openFiles[0]).toMatchObject({ path: '/p/c\\d.txt', name: 'c\\d.txt' });
  });
});

describe('closeDeleted', () => {
  const open = ['/p/src/a.ts', '/p/src2/b.ts', '/p/src/lib/c.ts', '/p/d.ts'].map(file);

  it.each([
    ['/p/src', '/p/src/a.ts', ['/p/src2/b.ts', '/p/d.ts'], '/p/d.ts'],
    ['/p/src', '/p/src2/b.ts', ['/p/src2/b.ts', '/p/d.ts'], '/p/src2/b.ts'],
    ['/p/d.ts', '/p/d.ts', ['/p/src/a.ts', '/p/src2/b.ts', '/p/src/lib/c.ts'], '/p/src/lib/c.ts'],
    ['/p', '/p/d.ts', [], null],
    ['/p/src\\lib', '/p/src/lib/c.ts', paths(open), '/p/src/lib/c.ts'],
  ])('deleting %s with %s active', (deleted, active, left, activeAfter) => {
    const next = closeDeleted({ openFiles: open, activeFilePath: active }, deleted);
    expect(paths(next.openFiles)).toEqual(left);
    expect(next.activeFilePath).toBe(activeAfter);
  });
});
