// Editor benchmark in the real window: opening a large source file (bridge read, page state,
// model creation, first paint) beside the editor's own setValue of the same text in the same
// page, and keystroke-to-paint while typing into it. Run through bench/editor/run.
import { execFileSync } from 'node:child_process';
import { appWindow, click } from '../../tests/e2e/harness.mjs';
import { sleep, waitFor } from '../../tests/e2e/webdriver.mjs';
import { openFileInApp } from '../../tests/e2e/editor-open.mjs';
import {
  EDITOR_CARET,
  launchWithEditor,
  median,
  numberArg,
  waitForTokenized,
  writeBigSource,
} from './bench_window.mjs';
import { keySender } from './key_sender.mjs';

const sizeMb = numberArg('mb', 20);
const runs = numberArg('runs', 5);
const keys = numberArg('keys', 40);

const fmt = (xs) =>
  `median ${median(xs).toFixed(1)} ms (min ${Math.min(...xs).toFixed(1)}, max ${Math.max(...xs).toFixed(1)}, n ${xs.length})`;

// In the page: from the start of the read (the file service logs the path just before it calls
// the shell) to the first paint after the editor shows the file's first line (a frame, then a
// task after it). The answer's arrival (the service logs its length) splits it into the read
// and what the page does with the text.
const PROBE = `
  const [path] = arguments;
  const bench = (window.__editorBench = { opened: null, startAt: undefined, answerAt: undefined });
  if (!window.__benchLog) {
    const log = console.log;
    console.log = (...args) => {
      const b = window.__editorBench;
      // the chooser may hand back the path spelt differently; the name is unique here
      const name = b && b.path.split('/').pop();
      if (args[0] === '[fileService] 读取文件:' && name && String(args[1]).endsWith('/' + name)) {
        b.startAt = performance.now();
      } else if (args[0] === '[fileService] 文件内容长度:' && b.startAt !== undefined && b.answerAt === undefined) {
        b.answerAt = performance.now();
      }
      log.apply(console, args);
    };
    window.__benchLog = true;
  }
  bench.path = path;
  // word wrap may split the first line's word over two view lines
  const seen = () => [...document.querySelectorAll('.editor-content .lines-content .view-line')].some((l) =>
    l.textContent.includes('wrenhaven'));
  const observer = new MutationObserver(() => {
    if (bench.startAt === undefined || !seen()) return;
    observer.disconnect();
    requestAnimationFrame(() =>
      setTimeout(() => {
        const now = performance.now();
        bench.read = bench.answerAt - bench.startAt;
        bench.after = now - bench.answerAt;
        bench.opened = now - bench.startAt;
      }),
    );
  });
  observer.observe(document.body, { childList: true, subtree: true, characterData: true });
`;

// The editor's own setValue of the same text into a fresh model shown in the same editor.
const SET_VALUE = `
  const [path, done] = arguments;
  const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r)));
  (async () => {
    const text = await window.__WRENHAVEN_INTERNALS__.invoke('read_file', { path });
    const editor = monaco.editor.getEditors()[0];
    const own = editor.getModel();
    const scratch = monaco.editor.createModel('', 'typescript');
    editor.setModel(scratch);
    await frame();
    const start = performance.now();
    scratch.setValue(text);
    await frame();
    const took = performance.now() - start;
    editor.setModel(own);
    scratch.dispose();
    return took;
  })().then(done, (e) => done(String(e)));
`;

// Each keystroke: when the page thread takes the key in (its keydown), the text change, and a
// task after the next frame, in wall-clock time so the benchmark can set them beside the moment
// the key went to the X server and the moment it showed on the screen (see send_keys.c).
const KEY_PROBE = `
  const probe = (window.__keyBench = { pending: [], keydown: [], changed: [], painted: [] });
  const editor = monaco.editor.getEditors()[0];
  window.addEventListener('keydown', (e) => { if (e.key.length === 1) probe.pending.push(Date.now()); }, true);
  editor.onDidChangeModelContent(() => {
    const at = probe.pending.shift();
    if (at === undefined) return;
    probe.keydown.push(at);
    probe.changed.push(Date.now());
    requestAnimationFrame(() => setTimeout(() => probe.painted.push(Date.now())));
  });
`;
async function typeKeys(run, sender, window, what) {
  const watch = await run.app.exec(EDITOR_CARET);
  await sleep(300);
  await run.app.exec('Object.values(window.__keyBench).forEach((list) => (list.length = 0));');
  const sent = [];
  const shown = [];
  for (let i = 0; i < keys; i += 1) {
    const key = await sender.press('abcdefghij'[i % 10], window, watch);
    sent.push(key.sent);
    shown.push(key.shown);
    await sleep(150);
  }
  await sleep(1000);
  const k = await run.app.exec('return window.__keyBench;');
  const between = (to, from) => to.map((t, i) => t - from[i]).filter((d) => !Number.isNaN(d));
  if (k.painted.length !== sent.length)
    console.log(`(${k.painted.length} of ${sent.length} keys seen)`);
  console.log(`keystroke to paint, ${what}:`);
  console.log(`  key sent → on the screen: ${fmt(between(shown, sent))}`);
  console.log(`  key sent → the frame after the change: ${fmt(between(k.painted, sent))}`);
  console.log(`    key sent → page keydown: ${fmt(between(k.keydown, sent))}`);
  console.log(`    keydown → text change: ${fmt(between(k.changed, k.keydown))}`);
  console.log(`    text change → the frame after it: ${fmt(between(k.painted, k.changed))}`);
}

const sender = keySender();
const run = await launchWithEditor('wh-bench-editor-');
try {
  const path = writeBigSource(run, sizeMb);

  const opens = [];
  const reads = [];
  const afters = [];
  const setValues = [];
  for (let i = 0; i < runs; i += 1) {
    await run.app.exec(PROBE, [path]);
    await openFileInApp(run, path);
    const took = await waitFor(
      () => run.app.exec('return window.__editorBench.opened;'),
      600000,
      'the open',
    );
    const { read, after } = await run.app.exec('return window.__editorBench;');
    opens.push(took);
    reads.push(read);
    afters.push(after);
    console.log(
      `open ${i + 1}: ${took.toFixed(1)} ms (read ${read.toFixed(1)}, then ${after.toFixed(1)})`,
    );
    setValues.push(await run.app.execAsync(SET_VALUE, [path]));
    await run.app.exec(`document.querySelector('.editor-tab.active .tab-close').click();`);
    await waitFor(
      () => run.app.exec(`return !document.querySelector('.editor-tab');`),
      10000,
      'the close',
    );
  }
  console.log(`open (read_file call to paint): ${fmt(opens)}`);
  console.log(`  read (call to answer): ${fmt(reads)}`);
  console.log(`  answer to paint: ${fmt(afters)}`);
  console.log(`editor setValue of the same text: ${fmt(setValues)}`);
  console.log(`open / setValue (medians): ${(median(opens) / median(setValues)).toFixed(2)}`);
  console.log(
    `answer to paint / setValue (medians): ${(median(afters) / median(setValues)).toFixed(2)}`,
  );

  await run.app.exec(PROBE, [path]);
  await openFileInApp(run, path);
  await waitFor(() => run.app.exec('return window.__editorBench.opened;'), 600000, 'the open');
  await run.app.exec(KEY_PROBE);
  const box = await run.app.exec(
    `const r = document.querySelector('.editor-content .lines-content .view-lines').getBoundingClientRect();
     return { x: r.left + 200, y: r.top + 30 };`,
  );
  click(box.x, box.y);
  const window = appWindow();
  execFileSync('xdotool', ['windowfocus', '--sync', window]);
  await sleep(500);
  await typeKeys(run, sender, window, 'right after the open');
  // the first tokenization of the whole text goes on for seconds after the open
  await waitForTokenized(run);
  await typeKeys(run, sender, window, 'once the text is tokenized');
} finally {
  sender.close();
  await run.close();
}
