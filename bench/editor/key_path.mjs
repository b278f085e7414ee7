// Where a keystroke's time goes, from the key given to the X server to the frame after the text
// changed, beside controls in the same window: a plain textarea with no file open, the editor
// with a tiny file, the editor with the large file, and the textarea again over the large file.
// Every stamp is wall-clock time: the key sender's (just before the press leaves it), the
// window's (GTK hands the key press over, WRENHAVEN_KEY_PROBE) and the page's Date.now().
// Run through `bench/editor/run keys [--keys N] [--mb N]`.
import { execFileSync, spawn } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { appWindow, click } from '../../tests/e2e/harness.mjs';
import { sleep, waitFor } from '../../tests/e2e/webdriver.mjs';
import { openFileInApp } from '../../tests/e2e/editor-open.mjs';
import { keySender } from './key_sender.mjs';
import {
  EDITOR_CARET,
  launchWithEditor,
  median,
  numberArg,
  waitForBigSourceShown,
  webProcess,
  writeBigSource,
} from './bench_window.mjs';

const keys = numberArg('keys', 40);
const sizeMb = numberArg('mb', 20);
const gapMs = numberArg('gap', 150);

const pct = (xs, q) => [...xs].sort((a, b) => a - b)[Math.floor(q * (xs.length - 1))];
const fmt = (xs) =>
  xs.length === 0
    ? 'none'
    : `median ${median(xs).toFixed(1)} ms (p10 ${pct(xs, 0.1).toFixed(1)}, p90 ${pct(xs, 0.9).toFixed(1)}, n ${xs.length})`;

// The page's stamps of each keystroke: its keydown (and how late the task that took it ran
// against the keydown's own time stamp, which is the X server's), the text change, and a task
// after the next frame. `target` picks the text change: the textarea's input or the editor's.
const PROBE = `
  const [target] = arguments;
  const probe = (window.__keyPath = { keydown: [], changed: [], painted: [], ticks: [] });
  if (window.__keyPathOff) window.__keyPathOff();
  let pending = [];
  const onKey = (e) => { if (e.key.length === 1) pending.push(Date.now()); };
  window.addEventListener('keydown', onKey, true);
  const changed = () => {
    const at = pending.shift();
    if (at === undefined) return;
    probe.keydown.push(at);
    probe.changed.push(Date.now());
    requestAnimationFrame(() => setTimeout(() => probe.painted.push(Date.now())));
  };
  let off = () => {};
  if (target === 'textarea') {
    const area = document.getElementById('key-path-area');
    area.addEventListener('input', changed);
    off = () => area.removeEventListener('input', changed);
  } else {
    const sub = monaco.editor.getEditors()[0].onDidChangeModelContent(changed);
    off = () => sub.dispose();
  }
  window.__keyPathOff = () => { window.removeEventListener('keydown', onKey, true); off(); };
`;

// With TIMELINE=1, on the page thread (performance.now()): every animation-frame callback and
// every timer callback over 2 ms, to set beside each keystroke's keydown, change and the task
// after its frame.
const TIMELINE = `(() => {
  if (window.__timeline) return;
  const tl = (window.__timeline = { frames: [], timers: [], marks: [] });
  const raf = window.requestAnimationFrame;
  window.requestAnimationFrame = function (cb) {
    return raf.call(window, (t) => {
      const s = performance.now();
      try { cb(t); } finally { tl.frames.push([s, performance.now(), t]); }
    });
  };
  const st = window.setTimeout;
  window.setTimeout = function (cb, ms, ...rest) {
    if (typeof cb !== 'function') return st.call(window, cb, ms, ...rest);
    return st.call(window, (...a) => {
      const s = performance.now();
      try { cb(...a); } finally { const e = performance.now(); if (e - s > 2) tl.timers.push([s, e, ms || 0]); }
    }, ms);
  };
  addEventListener('keydown', (e) => { if (e.key.length === 1) tl.marks.push(['keydown', performance.now(), e.timeStamp]); }, true);
})()`;

// Each case: where to click, then the caret put at the start of a long line, so that each key
// shifts the text after it, and the rectangle of that text (clear of the caret) to watch.
const AREA = `
  let area = document.getElementById('key-path-area');
  if (!area) {
    area = document.createElement('textarea');
    area.id = 'key-path-area';
    area.style.cssText = 'position:fixed;left:300px;top:300px;width:400px;height:120px;z-index:100000;font:14px monospace';
    document.body.appendChild(area);
  }
  area.value = 'export function handler0(input: number): string { return String(input); }';
  const r = area.getBoundingClientRect();
  return { x: r.left + 20, y: r.top + 10 };
`;
const AREA_CARET = `
  const area = document.getElementById('key-path-area');
  area.setSelectionRange(0, 0);
  const r = area.getBoundingClientRect();
  return { x: r.left + 40, y: r.top + 4, w: 300, h: 12 };
`;
const EDITOR_POINT = `
  const r = document.querySelector('.editor-content .lines-content .view-lines').getBoundingClientRect();
  return { x: r.left + 200, y: r.top + 30 };
`;

// Per keystroke: keydown, change, each frame callback and long timer until the task after the
// frame, relative to the keydown.
function printTimeline({ frames, timers, marks }) {
  const downs = marks.filter((m) => m[0] === 'keydown');
  const changes = marks.filter((m) => m[0] === 'change');
  const afters = marks.filter((m) => m[0] === 'after');
  const layouts = marks.filter((m) => m[0] === 'layout');
  const sums = { toFrame: [], frameWork: [], layout: [], frameToAfter: [], timersBetween: [] };
  downs.forEach(([, down], i) => {
    const change = changes.find((c) => c[1] >= down)?.[1];
    const after = afters.find((a) => a[1] >= (change ?? down))?.[1];
    if (change === undefined || after === undefined) return;
    const fr = frames.filter(([s]) => s >= change && s <= after);
    const tm = timers.filter(([s, e]) => e >= down - 30 && s <= after);
    if (fr.length) {
      sums.toFrame.push(fr[0][0] - change);
      sums.frameWork.push(fr.reduce((a, [s, e]) => a + e - s, 0));
      sums.frameToAfter.push(after - fr[fr.length - 1][1]);
    }
    sums.timersBetween.push(tm.reduce((a, [s, e]) => a + e - s, 0));
    const layout = layouts.find((l) => l[1] >= change && l[1] <= after);
    if (layout) sums.layout.push(layout[2] - layout[1]);
    if (i < 12 || process.env.TIMELINE === 'all') {
      const line = [`change +${(change - down).toFixed(0)}`];
      for (const [s, e] of fr) line.push(`raf +${(s - down).toFixed(0)}..${(e - down).toFixed(0)}`);
      for (const [s, e, ms] of tm)
        line.push(`timer(${ms}) +${(s - down).toFixed(0)}..${(e - down).toFixed(0)}`);
      line.push(`after +${(after - down).toFixed(0)}`);
      console.log(`    ${line.join(', ')}`);
    }
  });
  console.log(`  change → first frame callback: ${fmt(sums.toFrame)}`);
  console.log(`  frame callbacks' work:         ${fmt(sums.frameWork)}`);
  console.log(`  of them style and layout:      ${fmt(sums.layout)}`);
  console.log(`  frame callbacks → task after:  ${fmt(sums.frameToAfter)}`);
  console.log(`  long timers (>2 ms) around:    ${fmt(sums.timersBetween)}`);
}

const probeFile = join(process.env.TMPDIR ?? '/tmp', `wh-key-probe-${process.pid}.log`);
writeFileSync(probeFile, '');
const presses = () =>
  readFileSync(probeFile, 'utf8')
    .split('\n')
    .filter((l) => l.startsWith('press '))
    .map((l) => Number(l.split(' ')[1]) / 1000);

const sender = keySender();
// KEY_ENV='{"NAME": "value"}': more of the application's environment, to try a setting.
const run = await launchWithEditor('wh-bench-keys-', {
  env: { WRENHAVEN_KEY_PROBE: probeFile, ...JSON.parse(process.env.KEY_ENV ?? '{}') },
});
const results = [];
async function measure(name, target, point, caret) {
  const at = await run.app.exec(point);
  await run.app.exec(PROBE, [target]);
  if (process.env.TIMELINE)
    await run.app
      .exec(`${TIMELINE}; window.__timeline.frames.length = 0; window.__timeline.timers.length = 0; window.__timeline.marks.length = 0;
      const ed = window.monaco && monaco.editor.getEditors()[0];
      if (window.__tlSub) window.__tlSub.dispose();
      if (ed) window.__tlSub = ed.onDidChangeModelContent(() => {
        const c = performance.now();
        window.__timeline.marks.push(['change', c]);
        requestAnimationFrame(() => {
          // style and layout forced here, so that what is left until the task after is the paint
          const s = performance.now();
          void document.body.offsetWidth;
          window.__timeline.marks.push(['layout', s, performance.now()]);
          setTimeout(() => window.__timeline.marks.push(['after', performance.now()]));
        });
      });`);
  click(at.x, at.y);
  execFileSync('xdotool', ['windowfocus', '--sync', appWindow()]);
  await sleep(500);
  const watch = await run.app.exec(caret);
  const window = appWindow();
  await sleep(300);
  await sender.press('x');
  await sleep(800);
  await run.app.exec('Object.values(window.__keyPath).forEach((l) => (l.length = 0));');
  const before = presses().length;
  // PERF=<name part>: the web process sampled while keys go to a case whose name has it
  let perf;
  if (process.env.PERF && name.includes(process.env.PERF)) {
    const out = join(process.env.TMPDIR ?? '/tmp', `wh-keys-${process.pid}.perf`);
    perf = spawn(
      'perf',
      [
        'record',
        '-F',
        '1999',
        ...(process.env.PERF_CALLGRAPH ? ['--call-graph', process.env.PERF_CALLGRAPH] : ['-g']),
        '-p',
        String(webProcess()),
        '-o',
        out,
      ],
      {
        stdio: 'inherit',
      },
    );
    await sleep(1000);
    console.log(`perf data: ${out}`);
  }
  const sent = [];
  const shown = [];
  for (let i = 0; i < keys; i += 1) {
    const key = await sender.press('abcdefghij'[i % 10], window, watch);
    sent.push(key.sent);
    shown.push(key.shown);
    await sleep(gapMs);
  }
  await sleep(1000);
  if (perf) {
    perf.kill('SIGINT');
    await new Promise((r) => perf.once('exit', r));
  }
  const k = await run.app.exec('return window.__keyPath;');
  const gtk = presses().slice(before);
  const between = (to, from) => to.map((t, i) => t - from[i]).filter((d) => !Number.isNaN(d));
  const row = {
    name,
    seen: `${k.painted.length}/${sent.length} (gtk ${gtk.length})`,
    shown: between(shown, sent),
    total: between(k.painted, sent),
    toGtk: between(gtk, sent),
    gtkToKeydown: between(k.keydown, gtk),
    keydownToChange: between(k.changed, k.keydown),
    changeToFrame: between(k.painted, k.changed),
  };
  results.push(row);
  console.log(`\n${name}: keys seen ${row.seen}`);
  console.log(`  key sent → pixels on the screen:   ${fmt(row.shown)}`);
  console.log(`  key sent → frame after the change: ${fmt(row.total)}`);
  console.log(`  key sent → GTK key press:          ${fmt(row.toGtk)}`);
  console.log(`  GTK key press → page keydown:      ${fmt(row.gtkToKeydown)}`);
  console.log(`  keydown → text change:             ${fmt(row.keydownToChange)}`);
  console.log(`  text change → frame after it:      ${fmt(row.changeToFrame)}`);
  if (process.env.TIMELINE) printTimeline(await run.app.exec('return window.__timeline;'));
  // a BENCH_PREP that counts into window.__allocs: what it counted while these keys went in
  const allocs = await run.app.exec(
    'const a = window.__allocs ? [...window.__allocs] : []; window.__allocs && window.__allocs.clear(); return a;',
  );
  for (const [what, [n, bytes]] of allocs.sort((a, b) => b[1][1] - a[1][1]).slice(0, 8))
    console.log(`    ${n}x ${(bytes / 1048576).toFixed(1)} MB  ${what}`);
}

try {
  if (process.env.BENCH_PREP) await run.app.exec(process.env.BENCH_PREP);
  console.log('requestIdleCallback:', await run.app.exec('return typeof requestIdleCallback;'));
  await measure('textarea, no file open', 'textarea', AREA, AREA_CARET);
  await run.app.exec(`document.getElementById('key-path-area').remove();`);

  const tiny = join(run.root, 'tiny.ts');
  writeFileSync(
    tiny,
    '// wrenhaven tiny\nexport function handler0(input: number): string { return String(input); }\n',
  );
  await openFileInApp(run, tiny);
  await waitFor(
    () =>
      run.app.exec(`return !!document.querySelector('.editor-content .lines-content .view-line');`),
    60000,
    'the tiny file',
  );
  await measure('editor, tiny file', 'editor', EDITOR_POINT, EDITOR_CARET);
  await run.app.exec(`document.querySelector('.editor-tab.active .tab-close').click();`);
  await sleep(500);
  // a closed modified tab asks; don't save
  await run.app
    .exec(`const b = [...document.querySelectorAll('button')].find((e) => e.textContent.includes('不保存'));
    if (b) b.click();`);
  await waitFor(
    () => run.app.exec(`return !document.querySelector('.editor-tab');`),
    10000,
    'the close',
  );

  const big = writeBigSource(run, sizeMb);
  await openFileInApp(run, big);
  await waitForBigSourceShown(run);
  await sleep(Number(process.env.SETTLE_MS ?? 2000));
  await measure(`editor, ${sizeMb} MB file`, 'editor', EDITOR_POINT, EDITOR_CARET);
  await measure(`textarea over the ${sizeMb} MB file`, 'textarea', AREA, AREA_CARET);
  await measure(`editor again, ${sizeMb} MB file`, 'editor', EDITOR_POINT, EDITOR_CARET);
} finally {
  sender.close();
  await run.close();
}
