// Where the time of one `cat` goes in the panel: when each chunk reached the emulator, when it
// had parsed it, and the gaps in which it had nothing to do. Argument: size in MB (default 50).
// Run it as run does: unshare -rn sh -c 'ip link set lo up && xvfb-run -a ... node trace.mjs'.
import { join } from 'node:path';
import { openTerminalAtPrompt, writeLinesFile } from './big_file.mjs';
import { launch } from '../../tests/e2e/harness.mjs';

const MB = Number(process.argv[2] ?? 50);
const run = await launch({ prefix: 'wh-bench-term-', env: { PS1: 'wh$ ' } });
try {
  const app = run.app;
  const marker = `WH-LAST-LINE-${process.pid}`;
  const file = join(run.root, 'big.txt');
  writeLinesFile(file, MB, marker);
  await openTerminalAtPrompt(app);
  await fetch(`${app.base}/timeouts`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ script: 600000 }),
  });
  const out = await app.execAsync(
    `const [file, marker, done] = arguments;
    const t = document.querySelector('.terminal-body').wrenhavenTerminal;
    t.clear();
    const log = [];
    const orig = t.write.bind(t);
    let pending = 0;
    t.write = (data, cb) => {
      const at = performance.now();
      pending += data.length;
      log.push(['w', at, data.length, pending]);
      orig(data, () => { pending -= data.length; log.push(['p', performance.now(), data.length, pending]); cb && cb(); });
    };
    const rows = document.querySelector('.terminal-body .xterm-rows');
    requestAnimationFrame(() => {
      const start = performance.now();
      window.__WRENHAVEN_INTERNALS__.invoke('terminal_write', { data: 'cat ' + file + '\\r' });
      const look = () => rows.textContent.includes(marker) ? (t.write = orig, done({ start, end: performance.now(), log })) : requestAnimationFrame(look);
      look();
    });`,
    [file, marker],
  );
  const { start, end, log } = out;
  console.log(
    'total',
    (end - start).toFixed(0),
    'ms',
    'writes',
    log.filter((e) => e[0] === 'w').length,
  );
  // idle: time where pending == 0 between start and end
  let idle = 0,
    last = start,
    p = 0,
    gaps = [];
  for (const [k, at, , pend] of log) {
    if (p === 0 && at > last) {
      idle += at - last;
      if (at - last > 5) gaps.push([(last - start).toFixed(0), (at - last).toFixed(0)]);
    }
    p = pend;
    last = at;
  }
  console.log(
    'xterm idle (nothing pending)',
    idle.toFixed(0),
    'ms; gaps>5ms',
    gaps.length,
    JSON.stringify(gaps.slice(0, 30)),
  );
  const ws = log.filter((e) => e[0] === 'w');
  const sizes = ws.map((e) => e[2]);
  console.log(
    'write sizes: min',
    Math.min(...sizes),
    'max',
    Math.max(...sizes),
    'first 10',
    sizes.slice(0, 10).join(','),
  );
  console.log('max pending', Math.max(...log.map((e) => e[3])));
} finally {
  await run.close();
}
