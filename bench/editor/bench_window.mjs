// What the editor benchmarks share: their number arguments and medians, the real window with its
// editor shown and warmed up, a large source file in its home, the wait for that file's first
// lines on screen and for its first tokenization, and where to type and watch.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { appWindow, launch } from '../../tests/e2e/harness.mjs';
import { waitFor } from '../../tests/e2e/webdriver.mjs';
import { openFileInApp, showEditor } from '../../tests/e2e/editor-open.mjs';
import { bigSource } from './big_source.mjs';

// `--name N` on the command line, else the fallback.
export const numberArg = (name, fallback) => {
  const at = process.argv.indexOf(`--${name}`);
  return at === -1 ? fallback : Number(process.argv[at + 1]);
};

export const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  if (s.length === 0) return NaN;
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// The first tokenization of the whole text goes on for seconds after the open.
export const waitForTokenized = (run) =>
  waitFor(
    () =>
      run.app.exec(
        'return monaco.editor.getEditors()[0].getModel().tokenization.backgroundTokenizationState === 2;',
      ),
    120000,
    'the tokenization',
  );

// The caret at the start of a long line, so that each key shifts the text after it; that text
// (clear of the caret) is the rectangle watched on the screen.
export const EDITOR_CARET = `
  const ed = monaco.editor.getEditors()[0];
  ed.setPosition({ lineNumber: 2, column: 1 });
  ed.focus();
  const d = ed.getDomNode().getBoundingClientRect();
  const p = ed.getScrolledVisiblePosition({ lineNumber: 2, column: 1 });
  return { x: d.left + p.left + 40, y: d.top + p.top + 3, w: 300, h: p.height - 6 };
`;

// `whileWarm(run)` runs while the small warm-up file is still shown; `env` is the application's.
export async function launchWithEditor(prefix, { whileWarm, env } = {}) {
  const run = await launch({ prefix, env });
  try {
    // A large read on a busy machine outlasts the tests' script time-out.
    await fetch(`${run.app.base}/timeouts`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ script: 600000 }),
    });
    // The whole virtual screen: in the starting window beside the chat the editor is a column a
    // few words wide, and wrapping multiplies every line.
    execFileSync('xdotool', ['windowsize', '--sync', appWindow(), '1280', '800']);
    await showEditor(run.app);
    // The editor's own files and workers load with the first file; that is not part of opening
    // one.
    const warm = join(run.root, 'warm.ts');
    writeFileSync(warm, 'export {};\n');
    await openFileInApp(run, warm);
    await waitFor(
      () =>
        run.app.exec(
          `return !!document.querySelector('.editor-content .lines-content .view-line');`,
        ),
      60000,
      'the editor',
    );
    if (whileWarm) await whileWarm(run);
    await run.app.exec(`document.querySelector('.editor-tab.active .tab-close').click();`);
    return run;
  } catch (error) {
    await run.close();
    throw error;
  }
}

export function writeBigSource(run, sizeMb) {
  const path = join(run.root, 'big.ts');
  const text = bigSource(sizeMb * 1024 * 1024);
  writeFileSync(path, text);
  console.log(
    `file: ${(Buffer.byteLength(text) / 1048576).toFixed(1)} MB, ${text.split('\n').length - 1} lines`,
  );
  return path;
}

export function waitForBigSourceShown(run) {
  return waitFor(
    () =>
      run.app.exec(
        `return [...document.querySelectorAll('.editor-content .view-line')].some((l) => l.textContent.includes('wrenhaven'));`,
      ),
    600000,
    'the open',
  );
}

function stat(pid) {
  const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
  return {
    comm: text.slice(text.indexOf('(') + 1, text.lastIndexOf(')')),
    ppid: Number(fields[1]),
  };
}

// The web process is the WebKitWebProcess that descends from this one (through the driver and
// the application); others run theirs on the same machine.
export function webProcess() {
  const mine = (pid) => {
    for (let at = pid, hops = 0; at > 1 && hops < 10; hops += 1) {
      at = stat(at).ppid;
      if (at === process.pid) return true;
    }
    return false;
  };
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (stat(entry).comm.startsWith('WebKitWebProces') && mine(Number(entry)))
        return Number(entry);
    } catch {
      // gone meanwhile
    }
  }
  throw new Error('no web process');
}
