import type { ReactNode } from 'react';
import { Icon } from '../shared';

export interface EntryRowProps {
  className: string;
  chevron: 'open' | 'closed' | 'none';
  icon: string;
  name: string;
  enabled?: boolean;
  indent?: number;
  onClick?: () => void;
  onToggle?: () => void;
  children?: ReactNode;
}

// One row of the skills or agents tree; the checkbox's click never reaches the row.
export function EntryRow({
  className,
  chevron,
  icon,
  name,
  enabled,
  indent = 0,
  onClick,
  onToggle,
}: EntryRowProps) {
  return (
    <div
      className={className}
      style={indent ? { paddingLeft: indent } : undefined}
      onClick={onClick}
      title={name}
    >
      {chevron === 'none' ? (
        <span className="chevron-placeholder" />
      ) : (
        <span className="chevron-icon">
          <Icon name={chevron === 'open' ? 'chevron-down' : 'chevron-right'} size={12} />
        </span>
      )}
      <span className="file-icon">
        <Icon name={icon} size={16} />
      </span>
      <span className="file-name">{name}</span>
      {onToggle && (
        <input
          type="checkbox"
          className="tree-checkbox"
          checked={!!enabled}
          onClick={(e) => e.stopPropagation()}
          onChange={onToggle}
        />
      )}
    </div>
  );
}
