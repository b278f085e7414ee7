import '@xterm/xterm/css/xterm.css';
import { useCallback, useEffect, useRef } from 'react';
import { terminalService } from '../../services/terminalService';
import { openTerminalSession, type TerminalSession } from './terminalSession';

export interface TerminalProps {
  visible: boolean;
  cwd?: string | null;
}

const killQuietly = () => terminalService.kill().catch(() => {});

// The terminal panel. It stays mounted for the application's life and is only hidden; the
// emulator is made the first time it shows. A new cwd is used by the next restart.
export function Terminal({ visible, cwd = null }: TerminalProps) {
  const body = useRef<HTMLDivElement>(null);
  const session = useRef<TerminalSession | null>(null);
  const folder = useRef(cwd);
  folder.current = cwd;

  // Makes the emulator unless it is there, and puts the keyboard in it.
  const show = useCallback(() => {
    if (!session.current && body.current)
      session.current = openTerminalSession(body.current, folder.current);
    session.current?.term.focus();
  }, []);

  useEffect(() => {
    if (!visible) return;
    show();
    const again = setTimeout(() => session.current?.fitSoon(), 50);
    return () => clearTimeout(again);
  }, [visible, show]);

  useEffect(
    () => () => {
      session.current?.dispose();
      session.current = null;
      if (terminalService.native()) void killQuietly();
    },
    [],
  );

  const restart = async () => {
    if (!terminalService.native()) return;
    session.current?.dispose();
    session.current = null;
    await killQuietly();
    show();
  };

  return (
    <div className={visible ? 'terminal-panel' : 'terminal-panel hidden'}>
      <div className="terminal-header">
        <span className="terminal-title">TERMINAL</span>
        <div className="terminal-actions">
          <button className="terminal-action" title="清除" onClick={() => session.current?.clear()}>
            🗑
          </button>
          <button className="terminal-action" title="重启终端" onClick={() => void restart()}>
            ↻
          </button>
        </div>
      </div>
      <div className="terminal-body" ref={body} />
    </div>
  );
}
