import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { MenuItem } from '../../types/menu';
import { ContextMenu } from './ContextMenu';
import { DropdownMenu } from './DropdownMenu';

const items: MenuItem[] = [
  { id: 'new', label: '新建文件', shortcut: 'Ctrl+N' },
  { id: 'sep', label: '', divider: true },
  { id: 'recent', label: '最近打开', children: [{ id: 'recent-1', label: 'proj' }] },
  { id: 'off', label: '不可用', disabled: true },
];

afterEach(() => {
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('DropdownMenu', () => {
  function renderMenu(align?: 'left' | 'right') {
    const onItemClick = vi.fn();
    render(
      <div>
        <DropdownMenu
          trigger={<button>文件</button>}
          items={items}
          onItemClick={onItemClick}
          align={align}
        />
        <p>outside</p>
      </div>,
    );
    return onItemClick;
  }
  const menu = () => document.querySelector<HTMLElement>('.dropdown-menu');

  it('opens under its trigger and reports the id of a plain entry', () => {
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockReturnValue(
      DOMRect.fromRect({ x: 100, y: 0, width: 40, height: 30 }),
    );
    const onItemClick = renderMenu('right');
    fireEvent.click(screen.getByText('文件'));
    expect(menu()).toHaveStyle({
      top: '34px',
      right: `${document.documentElement.clientWidth - 140}px`,
    });
    expect(screen.getByText('Ctrl+N')).toBeInTheDocument();

    fireEvent.click(screen.getByText('不可用'));
    fireEvent.click(screen.getByText('最近打开'));
    expect(onItemClick).not.toHaveBeenCalled();
    expect(menu()).not.toBeNull();

    fireEvent.mouseEnter(screen.getByText('最近打开').parentElement!);
    fireEvent.click(screen.getByText('proj'));
    expect(onItemClick).toHaveBeenCalledWith('recent-1');
    expect(menu()).toBeNull();

    fireEvent.click(screen.getByText('文件'));
    fireEvent.click(screen.getByText('新建文件'));
    expect(onItemClick).toHaveBeenLastCalledWith('new');
    expect(menu()).toBeNull();
  });

  it('closes on Escape, and on an outside press once armed', () => {
    vi.useFakeTimers();
    renderMenu();
    fireEvent.click(screen.getByText('文件'));
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(menu()).toBeNull();

    fireEvent.click(screen.getByText('文件'));
    act(() => vi.advanceTimersByTime(99));
    fireEvent.mouseDown(screen.getByText('outside'));
    expect(menu()).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    fireEvent.mouseDown(screen.getByText('新建文件'));
    expect(menu()).not.toBeNull();
    fireEvent.mouseDown(screen.getByText('outside'));
    expect(menu()).toBeNull();
  });
});

describe('ContextMenu', () => {
  const armed = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

  it.each([
    ['10 px from the right edge', 1014, 100, 200, 816, 100],
    ['near the bottom edge', 50, 760, 200, 50, 660],
    ['inside the view', 300, 200, 200, 300, 200],
    ['wider than the view', 100, 50, 1100, 0, 50],
  ])('placed %s', async (_name, x, y, width, left, top) => {
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockReturnValue(
      DOMRect.fromRect({ x, y, width, height: 100 }),
    );
    render(<ContextMenu x={x} y={y} items={items} onItemClick={vi.fn()} onClose={vi.fn()} />);
    await act(() => new Promise((resolve) => requestAnimationFrame(() => resolve(undefined))));
    expect(screen.getByRole('menu')).toHaveStyle({ left: `${left}px`, top: `${top}px` });
  });

  it('closes on Escape, an outside press or a wheel turn, not on a press inside', async () => {
    for (const close of [
      () => fireEvent.keyDown(document, { key: 'Escape' }),
      () => fireEvent.mouseDown(document.body),
      () => fireEvent.wheel(screen.getByRole('menu')),
    ]) {
      const onClose = vi.fn();
      const { unmount } = render(
        <ContextMenu x={0} y={0} items={items} onItemClick={vi.fn()} onClose={onClose} />,
      );
      fireEvent.mouseDown(document.body);
      expect(onClose).not.toHaveBeenCalled();
      await armed();
      fireEvent.mouseDown(screen.getByText('新建文件'));
      expect(onClose).not.toHaveBeenCalled();
      close();
      expect(onClose).toHaveBeenCalledTimes(1);
      unmount();
    }
  });

  it('closes before it reports a chosen entry; a disabled one does nothing', () => {
    const calls: string[] = [];
    render(
      <ContextMenu
        x={0}
        y={0}
        items={items}
        onItemClick={(id) => calls.push(`item ${id}`)}
        onClose={() => calls.push('close')}
      />,
    );
    fireEvent.click(screen.getByText('不可用'));
    fireEvent.click(screen.getByText('新建文件'));
    expect(calls).toEqual(['close', 'item new']);
  });
});
