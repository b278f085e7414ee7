import { useEffect, useRef, useState } from 'react';
import ReactMarkdown from 'react-markdown';
import remarkGfm from 'remark-gfm';
import logo from './assets/logo.png';
import { useBackend } from './hooks/useBackend';
import { app, appWindow, isNativeHost } from './platform';
import { DEFAULT_CLI_PORT } from './services/backendAddress';
import { INITIAL_APP_SETTINGS, settingsService } from './services/settingsService';
import type { ConnectionStatus } from './types/backend';
import type { AppSettings } from './types/settings';
import './editor/monacoSetup';
import './index.css';

const CONNECTION_TEXT: Record<ConnectionStatus, [string, string]> = {
  connected: ['已连接', '后端已连接'],
  connecting: ['连接中...', '正在连接后端...'],
  disconnected: ['连接失败', '后端连接失败'],
};

// Until the full workbench lands, the page shows the frame, starts the back end and keeps the
// settings that the model import fills.
export default function App() {
  const [version, setVersion] = useState('…');
  const [settings, setSettings] = useState<AppSettings>(INITIAL_APP_SETTINGS);
  const { backendStatus, startBackend } = useBackend();
  const started = useRef(false);
  const native = isNativeHost();

  useEffect(() => {
    if (!native || started.current) return;
    started.current = true;
    app.getVersion().then(setVersion, () => setVersion('?'));
    const loaded = settingsService.load().then((stored) => {
      setSettings(stored);
      return stored;
    });
    void startBackend(DEFAULT_CLI_PORT, setSettings, loaded);
  }, [native, startBackend]);

  const [label, tooltip] = CONNECTION_TEXT[backendStatus];
  return (
    <div className="app-frame">
      <div
        className="titlebar"
        onMouseDown={(e) => {
          if (e.button !== 0 || !native) return;
          e.preventDefault();
          void (e.detail === 2 ? appWindow.toggleMaximize() : appWindow.startDragging());
        }}
      >
        <img src={logo} alt="" className="titlebar-logo" />
        <span className="titlebar-title">WrenHaven</span>
        <div className="titlebar-buttons" onMouseDown={(e) => e.stopPropagation()}>
          <button onClick={() => void appWindow.minimize()}>—</button>
          <button onClick={() => void appWindow.toggleMaximize()}>□</button>
          <button onClick={() => void appWindow.close()}>×</button>
        </div>
      </div>
      <main className="welcome">
        <img src={logo} alt="WrenHaven" className="welcome-logo" />
        <ReactMarkdown remarkPlugins={[remarkGfm]}>
          {native
            ? `**WrenHaven Desktop** ${version}\n\n模型提供方: ${settings.providers.length}`
            : '浏览器预览'}
        </ReactMarkdown>
      </main>
      <footer className="status-bar">
        <span className="status-item" title={tooltip} data-status={backendStatus}>
          <span className={`status-dot ${backendStatus}`} />
          {label}
        </span>
        <span className="status-item" title="文件编码">
          UTF-8
        </span>
      </footer>
    </div>
  );
}
