import type { McpServer } from '../../types/settings';
import { CardHeader } from './CardHeader';
import { ArgsField } from './TextFields';

export interface McpSettingsProps {
  servers: McpServer[];
  onAdd: () => void;
  onRemove: (index: number) => void;
  onUpdate: (index: number, changes: Partial<McpServer>) => void;
}

export function McpSettings({ servers, onAdd, onRemove, onUpdate }: McpSettingsProps) {
  return (
    <div className="settings-section-content">
      <div className="settings-title-row">
        <h3 className="settings-section-title">MCP 服务器</h3>
        <button type="button" className="mcp-add-btn" onClick={onAdd}>
          + 添加
        </button>
      </div>
      {servers.length === 0 ? (
        <div className="mcp-empty">暂无 MCP 服务器配置，点击上方"添加"按钮新增</div>
      ) : (
        servers.map((server, index) => (
          <div key={server.id ?? `new-${index}`} className="mcp-server-card">
            <CardHeader
              enabled={server.enabled}
              onEnabledChange={(enabled) => onUpdate(index, { enabled })}
              onRemove={() => onRemove(index)}
            />
            <div className="mcp-server-fields">
              <label className="mcp-field">
                <span>名称</span>
                <input
                  className="setting-input"
                  value={server.name}
                  placeholder="my-server"
                  onChange={(e) => onUpdate(index, { name: e.target.value })}
                />
              </label>
              <label className="mcp-field">
                <span>命令</span>
                <input
                  className="setting-input"
                  value={server.command}
                  placeholder="npx"
                  onChange={(e) => onUpdate(index, { command: e.target.value })}
                />
              </label>
              <label className="mcp-field">
                <span>参数（空格分隔）</span>
                <ArgsField
                  args={server.args}
                  placeholder="-y @modelcontextprotocol/server-memory"
                  onChange={(args) => onUpdate(index, { args })}
                />
              </label>
            </div>
          </div>
        ))
      )}
    </div>
  );
}
