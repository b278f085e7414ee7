import type { ReactNode } from 'react';

export interface SidePanelProps {
  width?: number;
  minWidth?: number;
  maxWidth?: number;
  children?: ReactNode;
}

export function SidePanel({
  width = 240,
  minWidth = 180,
  maxWidth = 400,
  children,
}: SidePanelProps) {
  return (
    <div className="side-panel" style={{ width, minWidth, maxWidth }}>
      {children}
    </div>
  );
}
