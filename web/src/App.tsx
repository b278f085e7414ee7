import { useEffect, useState } from 'react';
import ReactMarkdown from 'react-markdown';
import remarkGfm from 'remark-gfm';
import logo from './assets/logo.png';
import { app, appWindow, invoke, isNativeHost } from './platform';
import './editor/monacoSetup';
import './index.css';

const welcome = `**WrenHaven Desktop** 正在启动……

- 原生桥接: 已连接
- 版本: {version}`;

// Until the full workbench lands, the page shows the frame and proves the bridge.
export default function App() {
  const [version, setVersion] = useState('…');
  const native = isNativeHost();

  useEffect(() => {
    if (!native) return;
    app.getVersion().then(setVersion, () => setVersion('?'));
    void invoke('write_app_log', { message: 'page loaded' }).catch(() => undefined);
  }, [native]);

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
          {native ? welcome.replace('{version}', version) : '浏览器预览'}
        </ReactMarkdown>
      </main>
    </div>
  );
}
