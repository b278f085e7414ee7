import { render } from '@testing-library/react';
import { expect, it } from 'vitest';
import { fileIconFor } from './fileIcon';
import { Icon } from './Icon';
import { ICON_PATHS } from './iconPaths';

const NAMES =
  'file file-ts file-js file-json file-css file-html file-md file-java file-rs file-py file-img file-lock file-yml folder folder-open folder-root folder-add explorer search git extensions skills agents sessions settings chat terminal code add remove edit delete refresh save push pull commit stage unstage close collapse expand swap copy check mic send attach theme user assistant bot modified added deleted untracked warning error success loading chevron-right chevron-down chevron-up more menu';

it('draws every named icon, pairs sharing one drawing', () => {
  expect(Object.keys(ICON_PATHS).sort()).toEqual(NAMES.split(' ').sort());
  const paths: Record<string, string> = ICON_PATHS;
  for (const [a, b] of [
    ['chat', 'sessions'],
    ['add', 'stage'],
    ['remove', 'unstage'],
    ['modified', 'untracked'],
    ['folder-root', 'folder-add'],
  ])
    expect(paths[a]).toBe(paths[b]);
  expect(new Set(Object.values(paths)).size).toBe(60);
});

it('renders an outline svg, or nothing for an unknown name', () => {
  const { container, rerender } = render(<Icon name="git" size={20} className="active" />);
  const svg = container.querySelector('svg')!;
  expect(svg).toHaveAttribute('viewBox', '0 0 24 24');
  expect(svg).toHaveAttribute('width', '20');
  expect(svg).toHaveAttribute('fill', 'none');
  expect(svg).toHaveAttribute('stroke-width', '2');
  expect(svg).toHaveClass('icon', 'active');
  expect(svg.querySelector('path')).toHaveAttribute('d', ICON_PATHS.git);
  rerender(<Icon name="no-such-icon" />);
  expect(container).toBeEmptyDOMElement();
});

it.each([
  ['Makefile', 'file'],
  ['a.TSX', 'file-ts'],
  ['lib.mjs', 'file-js'],
  ['Cargo.lock', 'file-lock'],
  ['logo.svg', 'file-img'],
  ['Cargo.toml', 'file-yml'],
  ['notes.mdx', 'file-md'],
  ['archive.zip', 'file'],
])('fileIconFor(%s) is %s', (name, icon) => {
  expect(fileIconFor(name)).toBe(icon);
});
