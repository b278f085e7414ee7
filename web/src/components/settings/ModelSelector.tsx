import { useState } from 'react';
import { DEFAULT_CLI_PORT } from '../../services/backendAddress';
import { fetchModelList } from '../../services/providerModels';
import type { RemoteModel } from '../../types/backend';
import type { Provider } from '../../types/settings';

export interface ModelSelectorProps {
  provider: Provider;
  onChange: (modelId: string) => void;
  onModelsLoaded: (models: RemoteModel[]) => void;
  backendPort?: number | null;
}

// Mounted once per provider (keyed by its id): an answer that comes after the user switched
// providers goes to the callbacks of the provider it was asked for.
export function ModelSelector({
  provider,
  onChange,
  onModelsLoaded,
  backendPort,
}: ModelSelectorProps) {
  const [loading, setLoading] = useState(false);
  const [message, setMessage] = useState('');
  const models = provider.availableModels ?? [];

  const fetchModels = async () => {
    if (!provider.apiUrl || !provider.apiKey) {
      setMessage('请填写完整的 API 地址和密钥');
      return;
    }
    setLoading(true);
    try {
      const reply = await fetchModelList(
        backendPort ?? DEFAULT_CLI_PORT,
        provider.apiUrl,
        provider.apiKey,
        provider.type,
      );
      if (reply.kind === 'rejected') setMessage('API地址或密钥不正确');
      else if (reply.kind === 'empty') setMessage('未获取到可用模型');
      else {
        onModelsLoaded(reply.models);
        if (!provider.model) onChange(reply.models[0].id);
        setMessage('');
      }
    } catch (error) {
      console.error('[SettingsPanel] fetchModels error:', error);
      setMessage('后端服务未就绪或API地址不正确');
    } finally {
      setLoading(false);
    }
  };

  return (
    <div className="model-selector">
      <div className="model-selector-row">
        {models.length > 0 ? (
          <select
            className="setting-select"
            value={provider.model}
            onChange={(e) => onChange(e.target.value)}
          >
            <option value="">选择模型...</option>
            {models.map((m) => (
              <option key={m.id} value={m.id}>
                {m.id}
              </option>
            ))}
          </select>
        ) : (
          <input
            className="setting-input"
            value={provider.model}
            placeholder="模型名称"
            disabled={loading}
            onChange={(e) => onChange(e.target.value)}
          />
        )}
        <button
          type="button"
          className="settings-btn fetch-models"
          disabled={loading}
          onClick={() => void fetchModels()}
        >
          {loading ? '加载中...' : '获取模型'}
        </button>
      </div>
      {message && <div className="model-selector-message">{message}</div>}
      {models.length > 0 && (
        <div className="model-selector-note">已加载 {models.length} 个模型</div>
      )}
    </div>
  );
}
