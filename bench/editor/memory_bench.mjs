// Memory of the web process over opens and closes of a large file in the real window: resident
// and anonymous memory from /proc after the start, after each open and after each close. Closing
// must give the memory back; opens in a row must not grow without bound. Run through
// bench/editor/run memory.
import { readFileSync } from 'node:fs';
import { sleep, waitFor } from '../../tests/e2e/webdriver.mjs';
import { openFileInApp } from '../../tests/e2e/editor-open.mjs';
import {
  launchWithEditor,
  numberArg,
  waitForBigSourceShown,
  webProcess,
  writeBigSource,
} from './bench_window.mjs';

const sizeMb = numberArg('mb', 20);
const cycles = numberArg('cycles', 4);
const settleMs = numberArg('settle', 8000);

function memory(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  const kb = (key) => Number(status.match(new RegExp(`^${key}:\\s+(\\d+)`, 'm'))?.[1] ?? 0);
  return { rss: kb('VmRSS') / 1024, anon: kb('RssAnon') / 1024 };
}
const show = (m) => `VmRSS ${m.rss.toFixed(0)} MB, RssAnon ${m.anon.toFixed(0)} MB`;

// Until two readings a second apart differ by less than 8 MB (the collector and the workers
// settle), at most settleMs.
async function settled(pid) {
  const deadline = Date.now() + settleMs;
  let last = memory(pid);
  while (Date.now() < deadline) {
    await sleep(1000);
    const now = memory(pid);
    if (Math.abs(now.anon - last.anon) < 8) return now;
    last = now;
  }
  return last;
}

const run = await launchWithEditor('wh-bench-editor-mem-');
try {
  const pid = webProcess();
  console.log(`web process ${pid}`);
  const path = writeBigSource(run, sizeMb);
  // Weak references to every large model and every editor, to see whether closing frees them.
  await run.app.exec(`
    const alive = (window.__benchAlive = { models: [], editors: [] });
    const create = monaco.editor.createModel;
    monaco.editor.createModel = function (...args) {
      const model = create.apply(this, args);
      if (typeof args[0] === 'string' && args[0].length > 1e6) alive.models.push(new WeakRef(model));
      return model;
    };
    monaco.editor.onDidCreateEditor((ed) => alive.editors.push(new WeakRef(ed)));`);
  const base = await settled(pid);
  console.log(`start: ${show(base)}`);

  const afterClose = [];
  for (let i = 0; i < cycles; i += 1) {
    await openFileInApp(run, path);
    await waitForBigSourceShown(run);
    const open = await settled(pid);
    await run.app.exec(`document.querySelector('.editor-tab.active .tab-close').click();`);
    await waitFor(
      () => run.app.exec(`return !document.querySelector('.editor-tab');`),
      10000,
      'the close',
    );
    // Garbage enough to make the collector run, then: are the closed models and editors gone?
    for (let k = 0; k < 3; k += 1) {
      await run.app.exec(
        'let junk = []; for (let i = 0; i < 40; i += 1) junk.push(new Array(500000).fill(i)); junk = null;',
      );
      await sleep(500);
    }
    const alive = await run.app.exec(
      `const w = window.__benchAlive;
       return { models: w.models.filter((r) => r.deref()).length, editors: w.editors.filter((r) => r.deref()).length };`,
    );
    const closed = await settled(pid);
    afterClose.push(closed);
    console.log(
      `cycle ${i + 1}: open ${show(open)}; closed ${show(closed)}; ` +
        `alive after a collection: ${alive.models} of ${i + 1} large models, ${alive.editors} of ${i + 1} editors`,
    );
  }
  await sleep(30000);
  console.log(`30 s later: ${show(memory(pid))}`);
  const last = afterClose[afterClose.length - 1];
  console.log(
    `after ${cycles} closes: RssAnon +${(last.anon - base.anon).toFixed(0)} MB over the start; ` +
      `from the first close to the last +${(last.anon - afterClose[0].anon).toFixed(0)} MB`,
  );
} finally {
  await run.close();
}
