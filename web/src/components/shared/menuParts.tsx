import type { MenuItem } from '../../types/menu';

export function MenuDivider() {
  return <div className="dropdown-divider" role="separator" />;
}

export function MenuItemText({ item }: { item: MenuItem }) {
  return (
    <>
      <span className="dropdown-item-label">{item.label}</span>
      {item.shortcut && <span className="dropdown-item-shortcut">{item.shortcut}</span>}
    </>
  );
}

export function menuItemClass(item: MenuItem): string {
  let name = 'dropdown-item';
  if (item.disabled) name += ' disabled';
  if (item.children?.length) name += ' has-children';
  return name;
}
