import { describe, expect, it } from 'vitest';
import { changedFolders, MAX_PATCHED_FOLDERS } from './treePatch';

const P = '/w/app';

describe('changedFolders', () => {
  it.each([
    ['a top-level file', [`${P}/a.txt`], [P]],
    [
      'each parent once, shallowest first',
      [`${P}/src/deep/x.ts`, `${P}/src/a.ts`, `${P}/src/b.ts`, `${P}/b.txt`],
      [P, `${P}/src`, `${P}/src/deep`],
    ],
    ['not the project itself, nor what lies outside it', [P, '/w/app-old/x', '/w/a.txt'], []],
    ['only as deep as the listing reaches', [`${P}/a/b/c`, `${P}/a/b/c/d`], [`${P}/a/b`]],
  ])('%s', (_, changed, folders) => {
    expect(changedFolders(P, changed, 2)).toEqual(folders);
  });

  it('gives up on more folders than one listing each is worth', () => {
    const many = Array.from({ length: MAX_PATCHED_FOLDERS + 1 }, (_, i) => `${P}/d${i}/x`);
    expect(changedFolders(P, many, 10)).toBeNull();
    expect(changedFolders(P, many.slice(1), 10)).toHaveLength(MAX_PATCHED_FOLDERS);
  });
});
