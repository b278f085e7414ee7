import { FitAddon } from '@xterm/addon-fit';
import { Terminal as XTerm } from '@xterm/xterm';
import { terminalService, type UnlistenFn } from '../../services/terminalService';
import { errorText } from '../git/gitFiles';
import { outputWriter } from './terminalOutput';
import { TERMINAL_THEMES, pageTheme } from './terminalThemes';

export interface TerminalSession {
  term: XTerm;
  // Fits the emulator to its body in the next frame; many asks in one frame make one fit.
  fitSoon(): void;
  clear(): void;
  // Stops the output, the watches and the emulator; the shell's terminal is left as it is.
  dispose(): void;
}

const FONT = "'Cascadia Code', 'Consolas', 'Fira Code', monospace";

// Ctrl+Shift+C copies the selection and Ctrl+Shift+V pastes; Ctrl+C stays the interrupt.
function clipboardKeys(term: XTerm, alive: () => boolean) {
  return (e: KeyboardEvent): boolean => {
    if (!e.ctrlKey || !e.shiftKey || e.altKey || e.metaKey) return true;
    if (e.code !== 'KeyC' && e.code !== 'KeyV') return true;
    if (e.type !== 'keydown') return false;
    e.preventDefault();
    if (e.code === 'KeyC') {
      const selection = term.getSelection();
      if (selection) {
        navigator.clipboard
          ?.writeText(selection)
          .catch((error) => console.error('[Terminal] copy error:', error));
      }
    } else {
      navigator.clipboard
        ?.readText()
        .then((text) => {
          if (text && alive()) term.paste(text);
        })
        .catch((error) => console.error('[Terminal] paste error:', error));
    }
    return false;
  };
}

// An emulator in `body` bound to the shell's terminal: output listened to first, then the
// start with the emulator's size, then sizes as the body changes.
export function openTerminalSession(body: HTMLElement, cwd: string | null): TerminalSession {
  const native = terminalService.native();
  const term = new XTerm({
    fontSize: 14,
    fontFamily: FONT,
    cursorBlink: true,
    cursorStyle: 'bar',
    theme: TERMINAL_THEMES[pageTheme()],
    allowProposedApi: true,
  });
  const fit = new FitAddon();
  term.loadAddon(fit);
  term.open(body);
  // End-to-end tests and benchmarks reach the emulator through its body.
  (body as HTMLElement & { wrenhavenTerminal?: XTerm }).wrenhavenTerminal = term;

  let disposed = false;
  let started = false;
  let sent: { rows: number; cols: number } | null = null;
  let frame = 0;
  let stopOutput: UnlistenFn | null = null;

  const fitNow = () => {
    // A hidden body has no size; fitting then would shrink the shell to one row.
    if (disposed || body.clientWidth === 0 || body.clientHeight === 0) return;
    fit.fit();
    if (!native || !started) return;
    const { rows, cols } = term;
    if (sent && sent.rows === rows && sent.cols === cols) return;
    sent = { rows, cols };
    terminalService.resize(rows, cols).catch(() => {});
  };
  const fitSoon = () => {
    if (frame || disposed) return;
    frame = requestAnimationFrame(() => {
      frame = 0;
      fitNow();
    });
  };
  fitNow();

  const themeWatch = new MutationObserver(() => {
    term.options.theme = TERMINAL_THEMES[pageTheme()];
  });
  themeWatch.observe(document.documentElement, {
    attributes: true,
    attributeFilter: ['data-theme'],
  });
  window.addEventListener('resize', fitSoon);
  const sizeWatch = new ResizeObserver(fitSoon);
  sizeWatch.observe(body);

  term.attachCustomKeyEventHandler(clipboardKeys(term, () => !disposed));
  term.onData((data) => {
    if (!native) return;
    terminalService.write(data).catch((error) => console.error('[Terminal] write error:', error));
  });

  const output = outputWriter(term, terminalService.holdOutput);
  const failed = (error: unknown) => {
    if (!disposed) term.writeln(`\x1b[31m启动终端失败: ${errorText(error)}\x1b[0m`);
  };
  const connect = async () => {
    try {
      const stop = await terminalService.listenOutput(output.write);
      if (disposed) return stop();
      stopOutput = stop;
      const { rows, cols } = term;
      await terminalService.start(rows, cols, cwd);
      if (disposed) return;
      started = true;
      sent = { rows, cols };
      // the body may have changed size while the shell started
      fitSoon();
    } catch (error) {
      failed(error);
    }
  };
  if (native) void connect();
  else term.writeln('终端仅在 WrenHaven 桌面应用中可用。');

  return {
    term,
    fitSoon,
    clear: () => term.clear(),
    dispose: () => {
      if (disposed) return;
      disposed = true;
      stopOutput?.();
      output.stop();
      themeWatch.disconnect();
      window.removeEventListener('resize', fitSoon);
      sizeWatch.disconnect();
      cancelAnimationFrame(frame);
      term.dispose();
    },
  };
}
