import { describe, expect, it, vi } from 'vitest';
import { toTreeNode } from './treeNode';
import type { FileNode } from '../types/fileTree';

describe('toTreeNode', () => {
  // A large listing costs page objects only where it is read.
  it("converts a folder's children when they are first read, and only once", () => {
    const deep: FileNode[] = [{ name: 'x', path: '/p/a/b/x', is_dir: false, children: null }];
    const map = vi.spyOn(deep, 'map');
    const node = toTreeNode({
      name: 'a',
      path: '/p/a',
      is_dir: true,
      children: [{ name: 'b', path: '/p/a/b', is_dir: true, children: deep }],
    });
    const b = node.children![0];
    expect(map).not.toHaveBeenCalled();
    expect(b.children).toEqual([{ name: 'x', path: '/p/a/b/x', isDir: false }]);
    expect(b.children).toBe(b.children);
    expect(map).toHaveBeenCalledTimes(1);
    expect(node).toEqual({
      name: 'a',
      path: '/p/a',
      isDir: true,
      children: [{ name: 'b', path: '/p/a/b', isDir: true, children: [b.children![0]] }],
    });
  });
});
