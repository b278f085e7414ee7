import { useState } from 'react';
import { PROVIDER_PRESETS, providerTypeLabel } from '../../services/providerPresets';
import type { AppSettings, Provider } from '../../types/settings';
import { Icon } from '../shared';
import { ApiKeyInput } from './ApiKeyInput';
import type { UpdateSetting } from './GeneralSettings';
import { ModelSelector } from './ModelSelector';
import { SettingRow } from './SettingRow';
import { BoundNumberField, type NumberFields } from './TextFields';
import { apiHost, typeChange } from './settingsEdits';

export interface ModelSettingsProps {
  settings: AppSettings;
  updateSetting: UpdateSetting;
  providers: Provider[];
  activeProviderId: string;
  onAddProvider: (type: string) => void;
  onRemoveProvider: (id: string) => void;
  onUpdateProvider: (id: string, changes: Partial<Provider>) => void;
  onSetActive: (id: string) => void;
  backendPort?: number | null;
  numbers: NumberFields;
}

const PRESET_KEYS = Object.keys(PROVIDER_PRESETS) as (keyof typeof PROVIDER_PRESETS)[];

export function ModelSettings({
  providers,
  activeProviderId,
  onAddProvider,
  onRemoveProvider,
  onUpdateProvider,
  onSetActive,
  backendPort,
  numbers,
}: ModelSettingsProps) {
  const [menuOpen, setMenuOpen] = useState(false);
  const active = providers.find((p) => p.id === activeProviderId);

  const add = (type: string) => {
    onAddProvider(type);
    setMenuOpen(false);
  };

  return (
    <div className="settings-section-content">
      <div className="settings-title-row">
        <h3 className="settings-section-title">模型供应商</h3>
        <div className="provider-add">
          <button type="button" className="mcp-add-btn" onClick={() => setMenuOpen((o) => !o)}>
            + 添加供应商
          </button>
          {menuOpen && (
            <div className="provider-add-dropdown">
              {PRESET_KEYS.map((key) => (
                <div key={key} className="provider-add-item" onClick={() => add(key)}>
                  {PROVIDER_PRESETS[key].label}
                </div>
              ))}
              <div className="provider-add-item" onClick={() => add('custom')}>
                自定义
              </div>
            </div>
          )}
        </div>
      </div>

      {providers.length === 0 ? (
        <div className="mcp-empty">暂无供应商，点击"添加供应商"配置 AI 模型</div>
      ) : (
        providers.map((provider) => (
          <div
            key={provider.id}
            className={[
              'provider-card',
              provider.id === activeProviderId ? 'active' : '',
              provider.enabled ? '' : 'disabled',
            ]
              .filter(Boolean)
              .join(' ')}
            onClick={() => onSetActive(provider.id)}
          >
            <div className="provider-card-header">
              <div className="provider-card-info">
                <span className="provider-badge">{providerTypeLabel(provider.type)}</span>
                <span className="provider-card-name">{provider.name}</span>
              </div>
              <div className="provider-card-actions" onClick={(e) => e.stopPropagation()}>
                <input
                  type="checkbox"
                  checked={provider.enabled}
                  title="启用"
                  onChange={(e) => onUpdateProvider(provider.id, { enabled: e.target.checked })}
                />
                <button
                  type="button"
                  className="mcp-remove-btn"
                  title="删除"
                  onClick={() => onRemoveProvider(provider.id)}
                >
                  <Icon name="close" size={14} />
                </button>
              </div>
            </div>
            <div className="provider-card-detail">
              <span>{provider.model || '未选择模型'}</span>
              <span className="provider-card-sep">|</span>
              <span>{apiHost(provider.apiUrl)}</span>
            </div>
          </div>
        ))
      )}

      {active && (
        <div className="provider-editor">
          <h3 className="settings-section-title">编辑：{active.name}</h3>
          <SettingRow
            label="名称"
            control={
              <input
                className="setting-input"
                value={active.name}
                onChange={(e) => onUpdateProvider(active.id, { name: e.target.value })}
              />
            }
          />
          <SettingRow
            label="类型"
            control={
              <select
                className="setting-select"
                value={PRESET_KEYS.includes(active.type as never) ? active.type : 'custom'}
                onChange={(e) => onUpdateProvider(active.id, typeChange(e.target.value))}
              >
                {PRESET_KEYS.map((key) => (
                  <option key={key} value={key}>
                    {PROVIDER_PRESETS[key].label}
                  </option>
                ))}
                <option value="custom">自定义</option>
              </select>
            }
          />
          <SettingRow
            label="API 地址"
            control={
              <input
                className="setting-input"
                value={active.apiUrl}
                placeholder="https://api.example.com/v1/chat/completions"
                onChange={(e) => onUpdateProvider(active.id, { apiUrl: e.target.value })}
              />
            }
          />
          <SettingRow
            label="API Key"
            control={
              <ApiKeyInput
                value={active.apiKey}
                onChange={(apiKey) => onUpdateProvider(active.id, { apiKey })}
              />
            }
          />
          <SettingRow
            label="模型"
            control={
              <ModelSelector
                key={active.id}
                provider={active}
                backendPort={backendPort}
                onChange={(model) => onUpdateProvider(active.id, { model })}
                onModelsLoaded={(availableModels) =>
                  onUpdateProvider(active.id, { availableModels })
                }
              />
            }
          />
        </div>
      )}

      <h3 className="settings-section-title">Agent</h3>
      <SettingRow
        label="最大步数"
        control={<BoundNumberField fields={numbers} field="maxSteps" />}
      />
    </div>
  );
}
