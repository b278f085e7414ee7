import { describe, expect, it } from 'vitest';
import { applyShown, emptyView, type ShownListing } from './shownView';

describe('the shown view of a watch', () => {
  const snapshot = new Set(['/p/a', '/p/a/x', '/p/b', '/p/b/y']);
  it.each<[string, ShownListing[], string[], string[]]>([
    [
      'a level listing keeps what lies below its entries',
      [{ folder: '/p', entries: [{ path: '/p/a' }, { path: '/p/b' }] }],
      [],
      [],
    ],
    [
      'a listed folder drops an entry it no longer holds, with its subtree',
      [{ folder: '/p', entries: [{ path: '/p/a', children: null }] }],
      [],
      ['/p/b', '/p/b/y'],
    ],
    [
      'a listed entry drops what it no longer holds',
      [{ folder: '/p', entries: [{ path: '/p/a', children: [] }, { path: '/p/b' }] }],
      [],
      ['/p/a/x'],
    ],
    [
      'a new entry joins with what is listed below it',
      [
        {
          folder: '/p',
          entries: [
            { path: '/p/a' },
            { path: '/p/b' },
            { path: '/p/c', children: [{ path: '/p/c/z' }] },
          ],
        },
      ],
      ['/p/c', '/p/c/z'],
      [],
    ],
    [
      'a folder below the watched depth is passed over',
      [{ folder: '/p/a/1/2/3', entries: [] }],
      [],
      [],
    ],
  ])('%s', (_name, listings, extra, missing) => {
    const view = emptyView();
    applyShown(view, snapshot, '/p', 3, listings);
    expect([[...view.extra], [...view.missing]]).toEqual([extra, missing]);
  });
});
