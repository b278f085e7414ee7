// Exploration: keystroke to paint on the large file under editor option sets taken in turns
// (blocks of keys, so that the shared machine's load drifts over all sets alike). Each set is
// applied with updateOptions over the editor's own options and taken back after its block.
// OPTION_SETS='[["name", {options}], ...]' replaces the default sets below.
import { execFileSync } from 'node:child_process';
import { appWindow, click } from '../../tests/e2e/harness.mjs';
import { sleep } from '../../tests/e2e/webdriver.mjs';
import { openFileInApp } from '../../tests/e2e/editor-open.mjs';
import {
  launchWithEditor,
  median,
  numberArg,
  waitForBigSourceShown,
  waitForTokenized,
  writeBigSource,
} from './bench_window.mjs';
import { keySender } from './key_sender.mjs';

const blocks = numberArg('blocks', 6);
const perBlock = numberArg('keys', 10);
const sizeMb = numberArg('mb', 20);

const SETS = process.env.OPTION_SETS
  ? JSON.parse(process.env.OPTION_SETS)
  : [
      ['as shipped', {}],
      ['no minimap', { minimap: { enabled: false } }],
      ['no caret animation', { cursorSmoothCaretAnimation: 'off', cursorBlinking: 'blink' }],
      [
        'bare',
        {
          minimap: { enabled: false },
          cursorSmoothCaretAnimation: 'off',
          cursorBlinking: 'solid',
          renderLineHighlight: 'none',
          bracketPairColorization: { enabled: false },
          guides: { indentation: false, bracketPairs: false },
          renderWhitespace: 'none',
          fontLigatures: false,
          overviewRulerLanes: 0,
          lineNumbers: 'off',
        },
      ],
    ];

// Per key: its keydown, the text change, our frame callback (after the editor's own in the same
// frame) and a task after that frame, in wall-clock milliseconds.
const PROBE = `
  const probe = (window.__ab = { down: [], changed: [], frame: [], painted: [] });
  let pending = [];
  addEventListener('keydown', (e) => { if (e.key.length === 1) pending.push(Date.now()); }, true);
  monaco.editor.getEditors()[0].onDidChangeModelContent(() => {
    const at = pending.shift();
    if (at === undefined) return;
    probe.down.push(at);
    probe.changed.push(Date.now());
    requestAnimationFrame(() => {
      probe.frame.push(Date.now());
      setTimeout(() => probe.painted.push(Date.now()));
    });
  });
`;
// A set's style sheet, put in while its keys go in.
const STYLE = `
  let style = document.getElementById('ab-style');
  if (!style) { style = document.createElement('style'); style.id = 'ab-style'; document.head.appendChild(style); }
  style.textContent = arguments[0];
`;

const sender = keySender();
const run = await launchWithEditor('wh-bench-ab-');
try {
  const big = writeBigSource(run, sizeMb);
  await openFileInApp(run, big);
  await waitForBigSourceShown(run);
  // the first tokenization of the whole text runs for seconds after the open: let it end
  await waitForTokenized(run);
  const shipped = await run.app.exec(`const o = monaco.editor.getEditors()[0].getRawOptions();
    return JSON.parse(JSON.stringify(o));`);
  await run.app.exec(PROBE);
  const at = await run.app
    .exec(`const r = document.querySelector('.editor-content .lines-content .view-lines').getBoundingClientRect();
    return { x: r.left + 200, y: r.top + 30 };`);
  click(at.x, at.y);
  const window = appWindow();
  execFileSync('xdotool', ['windowfocus', '--sync', window]);
  await sleep(500);
  // the caret at the start of a long line: each key shifts the text after it, which is watched
  const caret = `const ed = monaco.editor.getEditors()[0];
    ed.setPosition({ lineNumber: 2, column: 1 });
    const d = ed.getDomNode().getBoundingClientRect();
    const p = ed.getScrolledVisiblePosition({ lineNumber: 2, column: 1 });
    return { x: d.left + p.left + 40, y: d.top + p.top + 3, w: 300, h: p.height - 6 };`;
  const totals = new Map(
    SETS.map(([name]) => [name, { shown: [], total: [], change: [], frame: [], paint: [] }]),
  );
  for (let b = 0; b < blocks; b += 1) {
    for (const [name, options, css = ''] of SETS) {
      const back = Object.fromEntries(Object.keys(options).map((k) => [k, shipped[k]]));
      await run.app.exec(`monaco.editor.getEditors()[0].updateOptions(arguments[0]);`, [options]);
      const line = await run.app.exec(
        `return monaco.editor.getEditors()[0].getModel().getLineContent(2);`,
      );
      const watch = await run.app.exec(caret);
      await sleep(300);
      await run.app.exec('Object.values(window.__ab).forEach((l) => (l.length = 0));');
      const sent = [];
      const t = totals.get(name);
      for (let i = 0; i < perBlock; i += 1) {
        const key = await sender.press('abcdefghij'[i % 10], window, watch);
        sent.push(key.sent);
        t.shown.push(key.shown - key.sent);
        await sleep(150);
      }
      await sleep(500);
      const k = await run.app.exec('return window.__ab;');
      k.painted.forEach((p, i) => {
        t.total.push(p - sent[i]);
        t.change.push(k.changed[i] - sent[i]);
        t.frame.push(k.frame[i] - k.changed[i]);
        t.paint.push(p - k.frame[i]);
      });
      // the typed line back as it was, so that every block types into a line of one length
      await run.app.exec(
        `const m = monaco.editor.getEditors()[0].getModel();
        m.pushEditOperations([], [{ range: new monaco.Range(2, 1, 2, m.getLineMaxColumn(2)), text: arguments[0] }], () => null);`,
        [line],
      );
      await run.app.exec(`monaco.editor.getEditors()[0].updateOptions(arguments[0]);`, [back]);
    }
  }
  // the mean of the middle 80 %: steadier than the median of whole milliseconds
  const trimmed = (xs) => {
    const s = xs.filter((x) => !Number.isNaN(x)).sort((a, b) => a - b);
    const cut = Math.floor(s.length / 10);
    const mid = s.slice(cut, s.length - cut);
    return mid.reduce((a, b) => a + b, 0) / mid.length;
  };
  for (const [name, t] of totals)
    console.log(
      `${name.padEnd(24)} trimmed means: on screen ${trimmed(t.shown).toFixed(1)} ms, → frame ${trimmed(t.total).toFixed(1)}, change ${trimmed(t.change).toFixed(1)}, our frame callback ${trimmed(t.frame).toFixed(1)}, task after ${trimmed(t.paint).toFixed(1)}`,
    );
  for (const [name, t] of totals)
    console.log(
      `${name.padEnd(24)} key sent → on screen ${median(t.shown.filter((x) => !Number.isNaN(x))).toFixed(1)} ms, → frame ${median(t.total).toFixed(1)} ms (sent → change ${median(t.change).toFixed(1)}, change → our frame callback ${median(t.frame).toFixed(1)}, → task after ${median(t.paint).toFixed(1)}, n ${t.total.length})`,
    );
} finally {
  sender.close();
  await run.close();
}
