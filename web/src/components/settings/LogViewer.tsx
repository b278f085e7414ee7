import { useCallback, useEffect, useState } from 'react';
import { fileService } from '../../services/fileService';

type LogTab = 'desktop' | 'cli';

interface Logs {
  desktop: string;
  cli: string;
}

export function LogViewer({ workspacePath }: { workspacePath?: string | null }) {
  const [tab, setTab] = useState<LogTab>('desktop');
  const [logs, setLogs] = useState<Logs>({ desktop: '', cli: '' });
  const [failed, setFailed] = useState(false);
  const [reading, setReading] = useState(false);

  const read = useCallback(async () => {
    setReading(true);
    try {
      const [desktop, cli] = await Promise.all([
        fileService.readDesktopLog(),
        workspacePath ? fileService.readCliLog(workspacePath) : Promise.resolve(''),
      ]);
      setLogs({ desktop, cli });
      setFailed(false);
    } catch {
      setFailed(true);
    } finally {
      setReading(false);
    }
  }, [workspacePath]);

  useEffect(() => {
    void read();
  }, [read]);

  const text = failed ? '读取失败' : logs[tab] || '暂无日志';

  return (
    <div className="settings-section-content log-viewer">
      <div className="settings-title-row">
        <h3 className="settings-section-title">日志</h3>
        <button
          type="button"
          className="mcp-add-btn"
          disabled={reading}
          onClick={() => void read()}
        >
          {reading ? '刷新中...' : '刷新'}
        </button>
      </div>
      <div className="log-tabs">
        <button
          type="button"
          className={`log-tab ${tab === 'desktop' ? 'active' : ''}`}
          onClick={() => setTab('desktop')}
        >
          桌面端日志
        </button>
        <button
          type="button"
          className={`log-tab ${tab === 'cli' ? 'active' : ''}`}
          onClick={() => setTab('cli')}
        >
          CLI 日志
        </button>
      </div>
      <pre className="log-content">{text}</pre>
    </div>
  );
}
