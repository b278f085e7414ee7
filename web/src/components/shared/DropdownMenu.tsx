import { useEffect, useRef, useState, type ReactNode } from 'react';
import type { MenuItem } from '../../types/menu';
import { MenuDivider, MenuItemText, menuItemClass } from './menuParts';

export interface DropdownMenuProps {
  trigger: ReactNode;
  items: MenuItem[];
  onItemClick?: (id: string) => void;
  align?: 'left' | 'right';
}

// The press that opened the menu must not count as a press outside it.
const ARM_OUTSIDE_PRESS_MS = 100;

const hasChildren = (item: MenuItem) => (item.children?.length ?? 0) > 0;

function MenuEntries({
  items,
  className,
  onPick,
}: {
  items: MenuItem[];
  className: string;
  onPick: (id: string) => void;
}) {
  const [hovered, setHovered] = useState<string | null>(null);
  return (
    <div className={className} role="menu">
      {items.map((item, index) =>
        item.divider ? (
          <MenuDivider key={item.id || `divider-${index}`} />
        ) : (
          <div
            key={item.id}
            className={menuItemClass(item)}
            role="menuitem"
            aria-disabled={item.disabled || undefined}
            onMouseEnter={() => setHovered(item.id)}
            onMouseLeave={() => setHovered((id) => (id === item.id ? null : id))}
            onClick={(e) => {
              e.stopPropagation();
              if (!item.disabled && !hasChildren(item)) onPick(item.id);
            }}
          >
            <MenuItemText item={item} />
            {hasChildren(item) && <span className="dropdown-item-arrow">▶</span>}
            {hasChildren(item) && hovered === item.id && (
              <MenuEntries items={item.children!} className="dropdown-submenu" onPick={onPick} />
            )}
          </div>
        ),
      )}
    </div>
  );
}

export function DropdownMenu({ trigger, items, onItemClick, align = 'left' }: DropdownMenuProps) {
  const [place, setPlace] = useState<{ top: number; x: number } | null>(null);
  const containerRef = useRef<HTMLDivElement>(null);
  const triggerRef = useRef<HTMLDivElement>(null);
  const open = place !== null;

  useEffect(() => {
    if (!open) return;
    const close = () => setPlace(null);
    const onPress = (e: MouseEvent) => {
      if (!containerRef.current?.contains(e.target as Node)) close();
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') close();
    };
    const arm = setTimeout(
      () => document.addEventListener('mousedown', onPress),
      ARM_OUTSIDE_PRESS_MS,
    );
    document.addEventListener('keydown', onKey);
    return () => {
      clearTimeout(arm);
      document.removeEventListener('mousedown', onPress);
      document.removeEventListener('keydown', onKey);
    };
  }, [open]);

  const toggle = () => {
    if (open || !triggerRef.current) return setPlace(null);
    const rect = triggerRef.current.getBoundingClientRect();
    setPlace({ top: rect.bottom + 4, x: align === 'right' ? rect.right : rect.left });
  };

  // Right-aligned menus hang from their right edge at the trigger's right edge.
  const style = place
    ? align === 'right'
      ? { top: place.top, right: document.documentElement.clientWidth - place.x }
      : { top: place.top, left: place.x }
    : undefined;

  return (
    <div className="dropdown" ref={containerRef}>
      <div className="dropdown-trigger" ref={triggerRef} onClick={toggle}>
        {trigger}
      </div>
      {open && (
        <div className="dropdown-menu" style={style}>
          <MenuEntries
            items={items}
            className="dropdown-list"
            onPick={(id) => {
              setPlace(null);
              onItemClick?.(id);
            }}
          />
        </div>
      )}
    </div>
  );
}
