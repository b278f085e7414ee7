// Exploration: where an open of the large file spends its time on the page's thread.
import { click, type } from '../../tests/e2e/harness.mjs';
import { sleep } from '../../tests/e2e/webdriver.mjs';
import { openFileInApp } from '../../tests/e2e/editor-open.mjs';
import {
  launchWithEditor,
  waitForBigSourceShown,
  waitForTokenized,
  writeBigSource,
} from './bench_window.mjs';

const PREP = `
  const marks = (window.__marks = []);
  const mark = (what) => marks.push([what, performance.now()]);
  window.__mark = mark;
  const wrap = (obj, name, label) => {
    const orig = obj[name];
    obj[name] = function (...args) {
      mark(label + ' start');
      try { return orig.apply(this, args); } finally { mark(label + ' end'); }
    };
  };
  wrap(monaco.editor, 'createModel', 'createModel');
  monaco.editor.onDidCreateEditor((ed) => {
    wrap(ed, 'setModel', 'setModel');
    wrap(ed, 'updateOptions', 'updateOptions');
    wrap(ed, 'restoreViewState', 'restoreViewState');
    wrap(ed, 'layout', 'layout');
  });
  const log = console.log;
  console.log = (...args) => {
    if (typeof args[0] === 'string' && args[0].startsWith('[fileService]')) mark(args[0]);
    log.apply(console, args);
  };
  // gaps in a 16 ms heartbeat show long tasks
  let last = performance.now();
  const beat = () => {
    const now = performance.now();
    if (now - last > 100) marks.push(['busy ' + Math.round(now - last) + ' ms until', now]);
    last = now;
    setTimeout(beat, 16);
  };
  beat();
  ${process.env.BENCH_PREP ?? ''}
`;

// Run while the warm file is shown: every method of the editor's inner objects' prototypes is
// timed (inclusive, outermost calls), and the sums are read after the open.
const WRAP = `
  const totals = (window.__totals = new Map());
  const depth = new Map();
  const seen = new Set();
  const wrapProto = (obj, label) => {
    if (!obj || typeof obj !== 'object') return;
    let proto = Object.getPrototypeOf(obj);
    while (proto && proto !== Object.prototype) {
      if (seen.has(proto)) return;
      seen.add(proto);
      const cls = (proto.constructor && proto.constructor.name) || label;
      for (const name of Object.getOwnPropertyNames(proto)) {
        if (name === 'constructor') continue;
        const d = Object.getOwnPropertyDescriptor(proto, name);
        if (!d || typeof d.value !== 'function') continue;
        const key = cls + '.' + name;
        const orig = d.value;
        proto[name] = function (...args) {
          const k = depth.get(key) || 0;
          if (k > 0) return orig.apply(this, args);
          depth.set(key, 1);
          const t = performance.now();
          try { return orig.apply(this, args); } finally {
            depth.set(key, 0);
            const e = totals.get(key) || [0, 0];
            e[0] += performance.now() - t; e[1] += 1;
            totals.set(key, e);
          }
        };
      }
      proto = Object.getPrototypeOf(proto);
    }
  };
  const ed = monaco.editor.getEditors()[0];
  const md = ed._modelData;
  const model = ed.getModel();
  wrapProto(ed, 'editor');
  wrapProto(md.viewModel, 'vm');
  wrapProto(md.viewModel._lines, 'lines');
  wrapProto(md.view, 'view');
  wrapProto(model, 'model');
  wrapProto(model.tokenization, 'tok');
  wrapProto(model.bracketPairs, 'bp');
  wrapProto(model._buffer, 'buffer');
  for (const k of Object.keys(model)) if (k.startsWith('_') && model[k] && typeof model[k] === 'object') wrapProto(model[k], k);
  for (const k of Object.keys(md.viewModel)) if (model[k] !== null && typeof md.viewModel[k] === 'object') wrapProto(md.viewModel[k], k);
  for (const k of Object.keys(md.view)) if (md.view[k] && typeof md.view[k] === 'object') wrapProto(md.view[k], k);
  const contribs = ed._contributions && (ed._contributions._instances || ed._contributions);
  if (contribs && contribs.forEach) contribs.forEach((c) => wrapProto(c, 'contrib'));
  return seen.size;
`;

const run = await launchWithEditor('wh-prof-editor-', {
  whileWarm: async (warm) => {
    if (process.env.WRAP && !process.env.KEYS) console.log('wrapped', await warm.app.exec(WRAP));
  },
});
try {
  const path = writeBigSource(run, 20);
  await run.app.exec(PREP);
  await openFileInApp(run, path);
  await waitForBigSourceShown(run);
  await run.app.exec(`window.__mark('first line seen')`);
  if (process.env.KEYS) {
    await sleep(3000);
    // TOKENS_DONE=1: type only once the first tokenization of the whole text has ended
    if (process.env.TOKENS_DONE) await waitForTokenized(run);
    console.log('wrapped', await run.app.exec(WRAP));
    const box = await run.app.exec(
      `const r = document.querySelector('.editor-content .lines-content .view-lines').getBoundingClientRect();
       return { x: r.left + 200, y: r.top + 30 };`,
    );
    click(box.x, box.y);
    await sleep(500);
    await run.app.exec('window.__totals.clear(); window.__mark("typing")');
    for (let i = 0; i < 30; i += 1) {
      type('abcdefghij'[i % 10]);
      await sleep(150);
    }
  }
  await sleep(Number(process.env.TAIL_MS ?? 5000));
  const marks = await run.app.exec('return window.__marks;');
  const t0 = marks.find(([w]) => w.startsWith('[fileService] 读取文件'))?.[1] ?? marks[0][1];
  for (const [what, at] of marks) console.log(`${(at - t0).toFixed(0).padStart(7)}  ${what}`);
  if (process.env.WRAP) {
    const totals = await run.app.exec(
      'return [...window.__totals].filter(([, v]) => v[0] > (window.__minMs || 40)).sort((a, b) => b[1][0] - a[1][0]).slice(0, 60);',
    );
    for (const [k, [ms, n]] of totals)
      console.log(`${ms.toFixed(0).padStart(7)} ms ${String(n).padStart(7)}x  ${k}`);
  }
} finally {
  await run.close();
}
