// One entry of a drop-down or context menu; a divider is a separator with an empty label.
export interface MenuItem {
  id: string;
  label: string;
  shortcut?: string;
  divider?: boolean;
  disabled?: boolean;
  children?: MenuItem[];
}
