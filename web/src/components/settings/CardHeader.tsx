import type { ReactNode } from 'react';
import { Icon } from '../shared';

// The head of an MCP server or skill card: its "启用" switch, a note, the remove button.
export function CardHeader({
  enabled,
  onEnabledChange,
  onRemove,
  note,
}: {
  enabled: boolean;
  onEnabledChange: (enabled: boolean) => void;
  onRemove: () => void;
  note?: ReactNode;
}) {
  return (
    <div className="mcp-server-header">
      <label className="checkbox-label">
        <input
          type="checkbox"
          checked={enabled}
          onChange={(e) => onEnabledChange(e.target.checked)}
        />
        启用
      </label>
      {note}
      <button type="button" className="mcp-remove-btn" title="删除" onClick={onRemove}>
        <Icon name="close" size={14} />
      </button>
    </div>
  );
}
