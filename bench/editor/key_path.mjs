// Where a keystroke's time goes, from the key given to the X server to the frame after the text
// changed, beside controls in the same window: a plain textarea with no file open, the editor
// with a tiny file, the editor with the large file, and the textarea again over the large file.
// Every stamp is wall-clock time: the key sender's (just before the press leaves it), the
// window's (GTK hands the key press over, WRENHAVEN_KEY_PROBE) and the page's Date.now().
// Run through `bench/editor/run keys [--keys N] [--mb N]`.
import { execFileSync } from 'node:child_process';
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

// The page's stamps of each keystroke: its keydown, the text change, and a task after the next
// frame. `target` picks the text change: the textarea's input or the editor's.
const PROBE = `
  const [target] = arguments;
  const probe = (window.__keyPath = { keydown: [], changed: [], painted: [] });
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

const probeFile = join(process.env.TMPDIR ?? '/tmp', `wh-key-probe-${process.pid}.log`);
writeFileSync(probeFile, '');
const presses = () =>
  readFileSync(probeFile, 'utf8')
    .split('\n')
    .filter((l) => l.startsWith('press '))
    .map((l) => Number(l.split(' ')[1]) / 1000);

const sender = keySender();
const run = await launchWithEditor('wh-bench-keys-', { env: { WRENHAVEN_KEY_PROBE: probeFile } });
async function measure(name, target, point, caret) {
  const at = await run.app.exec(point);
  await run.app.exec(PROBE, [target]);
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
  const sent = [];
  const shown = [];
  for (let i = 0; i < keys; i += 1) {
    const key = await sender.press('abcdefghij'[i % 10], window, watch);
    sent.push(key.sent);
    shown.push(key.shown);
    await sleep(gapMs);
  }
  await sleep(1000);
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
  console.log(`\n${name}: keys seen ${row.seen}`);
  console.log(`  key sent → pixels on the screen:   ${fmt(row.shown)}`);
  console.log(`  key sent → frame after the change: ${fmt(row.total)}`);
  console.log(`  key sent → GTK key press:          ${fmt(row.toGtk)}`);
  console.log(`  GTK key press → page keydown:      ${fmt(row.gtkToKeydown)}`);
  console.log(`  keydown → text change:             ${fmt(row.keydownToChange)}`);
  console.log(`  text change → frame after it:      ${fmt(row.changeToFrame)}`);
}

try {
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
  await sleep(2000);
  await measure(`editor, ${sizeMb} MB file`, 'editor', EDITOR_POINT, EDITOR_CARET);
  await measure(`textarea over the ${sizeMb} MB file`, 'textarea', AREA, AREA_CARET);
  await measure(`editor again, ${sizeMb} MB file`, 'editor', EDITOR_POINT, EDITOR_CARET);
} finally {
  sender.close();
  await run.close();
}
