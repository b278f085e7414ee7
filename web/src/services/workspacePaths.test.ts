import { describe, expect, it } from 'vitest';
import {
  baseName,
  extensionOf,
  firstFreePath,
  invalidNameReason,
  isInsideGitFolder,
  isSameOrInside,
  joinPath,
  namesBelow,
  numberedName,
  parentPath,
  projectForPath,
  stripExtension,
} from './workspacePaths';

describe('path pieces', () => {
  it.each([
    // path, parent, last name
    ['/w/app/src/main.ts', '/w/app/src', 'main.ts'],
    ['/w/app/src/', '/w/app', ''],
    ['/', '/', ''],
    ['/top', '/', 'top'],
    ['plain', '', 'plain'],
    ['/w/a\\b/c\\d.txt', '/w/a\\b', 'c\\d.txt'],
    ['/w/项目/说明.md', '/w/项目', '说明.md'],
  ])('%s', (path, parent, name) => {
    expect(parentPath(path)).toBe(parent);
    expect(baseName(path)).toBe(name);
  });

  it.each([
    ['/p/a/b', '/p', 2],
    ['/p/a', '/p/', 1],
    ['/p', '/p', 0],
    ['/p/', '/p', 0],
    ['/a/b', '/', 2],
    ['/p2/a', '/p', -1],
  ])('%s lies %i names below %s', (path, root, names) => {
    expect(namesBelow(path, root)).toBe(names);
  });

  it.each([
    ['/w/app', 'x.txt', '/w/app/x.txt'],
    ['/', 'etc', '/etc'],
    ['/w/a\\b', 'c', '/w/a\\b/c'],
  ])('joins %s and %s', (folder, name, joined) => {
    expect(joinPath(folder, name)).toBe(joined);
  });

  it.each([
    // name, extension, stem, first numbered variant
    ['a.txt', '.txt', 'a', 'a-1.txt'],
    ['Photo.JPG', '.JPG', 'Photo', 'Photo-1.JPG'],
    ['.env', '.env', '', '-1.env'],
    ['archive.tar.gz', '.gz', 'archive.tar', 'archive.tar-1.gz'],
    ['Makefile', '', 'Makefile', 'Makefile-1'],
    ['untitled', '', 'untitled', 'untitled-1'],
    ['报告.docx', '.docx', '报告', '报告-1.docx'],
  ])('%s', (name, extension, stem, first) => {
    expect(extensionOf(name)).toBe(extension);
    expect(stripExtension(name)).toBe(stem);
    expect(numberedName(name, 1)).toBe(first);
  });

  it('numbers a folder after its whole name', () => {
    expect(numberedName('lib', 2, true)).toBe('lib-2');
    expect(numberedName('v1.2', 1, true)).toBe('v1.2-1');
  });
});

describe('firstFreePath', () => {
  const takenIn = (...paths: string[]) => {
    const set = new Set(paths);
    return async (path: string) => set.has(path);
  };

  it.each([
    [[], 'untitled', '/p/untitled'],
    [['/p/untitled'], 'untitled', '/p/untitled-1'],
    [['/p/untitled', '/p/untitled-1'], 'untitled', '/p/untitled-2'],
    [['/p/untitled-1'], 'untitled', '/p/untitled'],
    [['/p/new-folder'], 'new-folder', '/p/new-folder-1'],
    [['/p/a.txt'], 'a.txt', '/p/a-1.txt'],
    [['/p/a.txt', '/p/a-1.txt'], 'a.txt', '/p/a-2.txt'],
    [['/p/.env'], '.env', '/p/-1.env'],
    [['/p/archive.tar.gz'], 'archive.tar.gz', '/p/archive.tar-1.gz'],
    [['/p/Makefile'], 'Makefile', '/p/Makefile-1'],
  ])('with %j taken, %s gives %s', async (taken, name, expected) => {
    expect(await firstFreePath('/p', name, takenIn(...taken))).toBe(expected);
  });

  it.each([
    ['/p/', 'untitled', false, ['/p/untitled'], '/p/untitled-1'],
    ['/', 'untitled', false, [], '/untitled'],
    ['/p', 'lib', true, ['/p/lib'], '/p/lib-1'],
    ['/p', 'v1.2', true, ['/p/v1.2'], '/p/v1.2-1'],
  ])(
    'in %s, %s (folder %s) with %j taken gives %s',
    async (folder, name, isFolder, taken, expected) => {
      expect(await firstFreePath(folder, name, takenIn(...taken), isFolder)).toBe(expected);
    },
  );
});

describe('belonging', () => {
  it.each([
    ['/w/app', '/w/app', true],
    ['/w/app/x', '/w/app', true],
    ['/w/app/x', '/w/app/', true],
    ['/w/app-old/x', '/w/app', false],
    ['/w/app2', '/w/app', false],
    ['/w', '/w/app', false],
    ['/w/a\\b/x', '/w/a', false],
    ['/anything', '/', true],
  ])('%s in %s: %s', (path, folder, inside) => {
    expect(isSameOrInside(path, folder)).toBe(inside);
  });

  it.each([
    ['/w/app/src/a.ts', '/w/app'],
    ['/w/app-old/x', '/w/app-old'],
    ['/w/app/packages/ui/button.tsx', '/w/app/packages/ui'],
    ['/w/app/packages/uikit/x', '/w/app'],
    ['/elsewhere/x', null],
  ])('project of %s is %s', (path, project) => {
    const projects = ['/w/app', '/w/app/packages/ui', '/w/app-old'];
    expect(projectForPath(path, projects)).toBe(project);
    expect(projectForPath(path, [...projects].reverse())).toBe(project);
  });
});

it.each([
  ['/w/app/.git/index.lock', true],
  ['/w/app/.git/objects/ab', true],
  ['/w/app/.git', false],
  ['/w/app/.github/workflows', false],
  ['/w/app/src/x.git/y', false],
])('%s is inside a .git folder: %s', (path, inside) => {
  expect(isInsideGitFolder(path)).toBe(inside);
});

describe('invalidNameReason', () => {
  it.each(['', '.', '..', 'a/b', '/', 'a\0b'])('refuses %j', (name) => {
    expect(invalidNameReason(name)).not.toBeNull();
  });

  it.each(['a.txt', '.env', '...', 'a\\b', '新文件 (1).md'])('accepts %j', (name) => {
    expect(invalidNameReason(name)).toBeNull();
  });
});
