// See run. Prints medians over --runs of: the panel's rate for `cat` (shell → pty → reader →
// events → xterm, until the last line is drawn), xterm's own rate for term.write of the same
// bytes in the same emulator, and their ratio; then the web process's memory during a flood
// of `yes` and the time from Ctrl+C to the prompt being drawn again.
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { openTerminalAtPrompt, writeLinesFile } from './big_file.mjs';
import { parseArgs } from 'node:util';
import { launch } from '../../tests/e2e/harness.mjs';

const { values } = parseArgs({
  options: {
    mb: { type: 'string', default: '50' },
    runs: { type: 'string', default: '3' },
    'flood-s': { type: 'string', default: '10' },
  },
});
const MB = Number(values.mb);
const RUNS = Number(values.runs);
const FLOOD_S = Number(values['flood-s']);
// Each phase is printed as it starts, so that a run that stops shows where.
const phase = (what) => console.error(`[${new Date().toISOString().slice(11, 19)}] ${what}`);
const STALL_MS = 120000;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const run = await launch({ prefix: 'wh-bench-term-', env: { PS1: 'wh$ ' } });
try {
  const app = run.app;
  const marker = `WH-LAST-LINE-${process.pid}`;
  const file = join(run.root, 'big.txt');
  const bytes = writeLinesFile(file, MB, marker);

  await openTerminalAtPrompt(app);

  // Resolves once `text` is on a drawn row: the DOM renderer draws only what is in view.
  const drawnHelper = `window.__whDrawn = (text) => new Promise((done) => {
      const rows = document.querySelector('.terminal-body .xterm-rows');
      const look = () => rows.textContent.includes(text) ? done(performance.now()) : requestAnimationFrame(look);
      look();
    });`;
  // What a phase that waited too long saw: whether the page held the events back, whether
  // the text had reached the emulator at all (or only was not drawn), and its last rows.
  const stallHelper = `window.__whStall = (what, text) => {
      const t = document.querySelector('.terminal-body').wrenhavenTerminal;
      const b = t.buffer.active;
      let inBuffer = false;
      const last = [];
      for (let i = 0; i < b.length; i++) {
        const row = b.getLine(i).translateToString(true);
        if (text && row.includes(text)) inBuffer = true;
        if (i >= b.length - 3) last.push(row);
      }
      return what + ' stalled: events held ' + window.__WRENHAVEN_INTERNALS__.eventsHeld() +
        (text ? ', text in the emulator ' + inBuffer : '') + ', last rows ' + JSON.stringify(last);
    };`;
  await app.exec(drawnHelper);
  await app.exec(stallHelper);
  // A script's answer is a figure, or what went wrong.
  const figure = (answer) => {
    if (typeof answer !== 'number') throw new Error(String(answer));
    return answer;
  };
  await fetch(`${app.base}/timeouts`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ script: 600000 }),
  });

  const viaShell = () =>
    app.execAsync(
      `const [file, marker, stallMs, done] = arguments;
      const t = document.querySelector('.terminal-body').wrenhavenTerminal;
      t.clear();
      requestAnimationFrame(() => {
        const start = performance.now();
        const drawn = window.__whDrawn(marker);
        const stall = setTimeout(() => done(window.__whStall('cat in the panel', marker)), stallMs);
        window.__WRENHAVEN_INTERNALS__.invoke('terminal_write', { data: 'cat ' + file + '\\r' })
          .catch((e) => done('terminal_write failed: ' + e));
        drawn.then((end) => {
          clearTimeout(stall);
          done(end - start);
        });
      });`,
      [file, marker, STALL_MS],
    );
  const inPage = () =>
    app.execAsync(
      `const [file, marker, stallMs, done] = arguments;
      const stall = setTimeout(() => done(window.__whStall('read_file and term.write', marker)), stallMs);
      window.__WRENHAVEN_INTERNALS__.invoke('read_file', { path: file }).then((read) => {
        const text = read.replace(/\\n/g, '\\r\\n');
        const t = document.querySelector('.terminal-body').wrenhavenTerminal;
        t.clear();
        requestAnimationFrame(() => {
          const start = performance.now();
          try {
            t.write(text);
          } catch (e) {
            done('term.write refused: ' + e);
          }
          window.__whDrawn(marker).then((end) => {
            clearTimeout(stall);
            done(end - start);
          });
        });
      }, (e) => done('read_file failed: ' + e));`,
      [file, marker, STALL_MS],
    );
  const shellWrite = async (data, settleMs = 300) => {
    const failed = await app.execAsync(
      `const [data, ms, done] = arguments;
      window.__WRENHAVEN_INTERNALS__.invoke('terminal_write', { data }).then(
        () => setTimeout(() => done(null), ms),
        (e) => done('terminal_write failed: ' + e),
      );`,
      [data, settleMs],
    );
    if (failed !== null) throw new Error(failed);
  };

  const shellMs = [];
  const pageMs = [];
  for (let i = 0; i < RUNS; i++) {
    phase(`run ${i + 1}: cat in the panel`);
    shellMs.push(figure(await viaShell()));
    await shellWrite('clear\r');
    phase(`run ${i + 1}: read_file and term.write in the page`);
    pageMs.push(figure(await inPage()));
    console.error(
      `run ${i + 1}: panel ${shellMs.at(-1).toFixed(0)} ms, page ${pageMs.at(-1).toFixed(0)} ms`,
    );
  }
  const rate = (ms) => bytes / 1e6 / (ms / 1000);
  const shellRate = rate(median(shellMs));
  const pageRate = rate(median(pageMs));
  console.log(`cat of ${(bytes / 1e6).toFixed(1)} MB, medians of ${RUNS}:`);
  console.log(
    `  panel (cat → pty → events → xterm): ${median(shellMs).toFixed(0)} ms, ${shellRate.toFixed(1)} MB/s  [${shellMs.map((m) => m.toFixed(0)).join(', ')}]`,
  );
  console.log(
    `  xterm term.write in the page:       ${median(pageMs).toFixed(0)} ms, ${pageRate.toFixed(1)} MB/s  [${pageMs.map((m) => m.toFixed(0)).join(', ')}]`,
  );
  console.log(`  ratio panel / xterm: ${(shellRate / pageRate).toFixed(2)} (aim ≥ 0.8)`);

  // The web processes of this run: WebKit's, started with this run's home folder.
  const web = readdirSync('/proc')
    .filter((pid) => /^\d+$/.test(pid))
    .filter((pid) => {
      try {
        const name = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
        const env = readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0');
        return name.startsWith('WebKitWebProces') && env.includes(`HOME=${run.root}`);
      } catch {
        return false;
      }
    });
  const rssMb = () =>
    web.reduce((sum, pid) => {
      try {
        const m = /VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
        return sum + (m ? Number(m[1]) / 1024 : 0);
      } catch {
        return sum;
      }
    }, 0);

  const before = rssMb();
  phase('yes flood');
  await shellWrite('yes\r', 0);
  const samples = [];
  for (let t = 0; t < FLOOD_S * 2; t++) {
    await new Promise((r) => setTimeout(r, 500));
    samples.push(rssMb());
  }
  phase('Ctrl+C');
  const stopMs = await app.execAsync(
    `const [stallMs, done] = arguments;
    const t = document.querySelector('.terminal-body').wrenhavenTerminal;
    const start = performance.now();
    const stall = setTimeout(() => done(window.__whStall('Ctrl+C to the prompt')), stallMs);
    window.__WRENHAVEN_INTERNALS__.invoke('terminal_write', { data: '\\x03' });
    const look = () => {
      const b = t.buffer.active;
      const row = b.getLine(b.baseY + b.cursorY)?.translateToString(true) ?? '';
      if (!row.startsWith('wh$')) return requestAnimationFrame(look);
      clearTimeout(stall);
      done(performance.now() - start);
    };
    look();`,
    [STALL_MS],
  );
  figure(stopMs);
  console.log(
    `yes flood for ${FLOOD_S} s, web process${web.length === 1 ? '' : 'es'} ${web.join(',') || '(not found)'} RSS:`,
  );
  console.log(
    `  before ${before.toFixed(0)} MiB; during: first ${samples[1]?.toFixed(0)} MiB, max ${Math.max(...samples).toFixed(0)} MiB, last ${samples.at(-1)?.toFixed(0)} MiB`,
  );
  console.log(`  Ctrl+C to the prompt drawn again: ${stopMs.toFixed(0)} ms (aim ≤ 1000)`);
} finally {
  await run.close();
}
