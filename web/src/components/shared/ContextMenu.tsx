import { useEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import type { MenuItem } from '../../types/menu';
import { MenuDivider, MenuItemText, menuItemClass } from './menuParts';

export interface ContextMenuProps {
  x: number;
  y: number;
  items: MenuItem[];
  onItemClick: (id: string) => void;
  onClose: () => void;
}

const EDGE_GAP = 8;

export function ContextMenu({ x, y, items, onItemClick, onClose }: ContextMenuProps) {
  const ref = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState({ x, y });
  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;

  // Measured once, in the frame after it is shown: a menu that would leave the view moves in.
  useEffect(() => {
    setPlace((shown) => (shown.x === x && shown.y === y ? shown : { x, y }));
    const frame = requestAnimationFrame(() => {
      const rect = ref.current?.getBoundingClientRect();
      if (!rect) return;
      const width = window.innerWidth;
      const height = window.innerHeight;
      if (x + rect.width > width || y + rect.height > height) {
        setPlace({
          x: Math.max(0, Math.min(x, width - rect.width - EDGE_GAP)),
          y: Math.max(0, Math.min(y, height - rect.height - EDGE_GAP)),
        });
      }
    });
    return () => cancelAnimationFrame(frame);
  }, [x, y]);

  // Armed after the current event, so the press that opened the menu does not close it.
  useEffect(() => {
    const close = () => onCloseRef.current();
    const onPress = (e: MouseEvent) => {
      if (!ref.current?.contains(e.target as Node)) close();
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') close();
    };
    const timer = setTimeout(() => {
      document.addEventListener('mousedown', onPress);
      document.addEventListener('keydown', onKey);
      document.addEventListener('wheel', close, true);
    }, 0);
    return () => {
      clearTimeout(timer);
      document.removeEventListener('mousedown', onPress);
      document.removeEventListener('keydown', onKey);
      document.removeEventListener('wheel', close, true);
    };
  }, []);

  // A portal keeps fixed placement free of any transformed ancestor; clicks stop here so they
  // do not also reach the row that opened the menu.
  return createPortal(
    <div
      ref={ref}
      className="context-menu"
      role="menu"
      style={{ left: place.x, top: place.y }}
      onClick={(e) => e.stopPropagation()}
      onContextMenu={(e) => e.preventDefault()}
    >
      {items.map((item, index) =>
        item.divider ? (
          <MenuDivider key={item.id || `divider-${index}`} />
        ) : (
          <div
            key={item.id}
            className={menuItemClass({ ...item, children: undefined })}
            role="menuitem"
            aria-disabled={item.disabled || undefined}
            onClick={() => {
              if (item.disabled) return;
              onClose();
              onItemClick(item.id);
            }}
          >
            <MenuItemText item={item} />
          </div>
        ),
      )}
    </div>,
    document.body,
  );
}
