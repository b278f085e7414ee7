#!/usr/bin/env node
// The page thread's longest task while the window takes a bad day's input, in the real window
// with the stand-in back end: the longest gap between two animation frames from the moment the
// input starts until the page has settled. Run through bench/page-stalls/run.
//
//   node stalls_bench.mjs [--runs N] [--only list,table,git,paste,yes]
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { clickIn, launch } from '../../tests/e2e/harness.mjs';
import { connected, script } from '../../tests/e2e/chat-helpers.mjs';
import { centreOf, openProjectAtStart } from '../../tests/e2e/seed-project.mjs';
import { sleep, waitFor } from '../../tests/e2e/webdriver.mjs';

const argv = process.argv.slice(2);
const option = (name, fallback) => {
  const at = argv.indexOf(`--${name}`);
  return at >= 0 ? argv[at + 1] : fallback;
};
const runs = Number(option('runs', 3));
const only = option('only', 'list,table,git,paste,yes').split(',');
const AIM_MS = 100;

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

// Records animation frames until stopped; the longest gap between two of them is the longest
// stretch the page thread was busy without drawing.
const START_PROBE = `
  const probe = (window.__stalls = { ticks: [], on: true });
  const tick = (t) => { probe.ticks.push(performance.now()); if (probe.on) requestAnimationFrame(tick); };
  requestAnimationFrame(tick);`;
const STOP_PROBE = `
  const probe = window.__stalls; probe.on = false;
  let gap = 0;
  for (let i = 1; i < probe.ticks.length; i++) gap = Math.max(gap, probe.ticks[i] - probe.ticks[i - 1]);
  return { gap, frames: probe.ticks.length };`;

const deepList = (depth) =>
  Array.from({ length: depth }, (_, i) => `${'  '.repeat(i)}- 第 ${i} 层`).join('\n');
const wideTable = (columns, rows) => {
  const line = (cell) => `| ${Array.from({ length: columns }, (_, c) => cell(c)).join(' | ')} |`;
  return [
    line((c) => `列${c}`),
    line(() => '---'),
    ...Array.from({ length: rows }, (_, r) => line((c) => `${r}.${c}`)),
  ].join('\n');
};
const answerFrames = (text) => {
  const frames = [];
  for (let at = 0; at < text.length; at += 4096) frames.push({ type: 'TEXT', text: text.slice(at, at + 4096) });
  return [...frames, { type: 'done', modelName: 'bench', totalTokens: 1, elapsedMs: 1 }, '[DONE]'];
};

const git = (cwd, ...args) => execFileSync('git', args, { cwd, stdio: 'ignore' });

const run = await launch({ prefix: 'wh-bench-stalls-' });
const exec = (body, args) => run.app.exec(body, args);
const project = join(run.root, 'stalls-project');
mkdirSync(project);
git(project, 'init', '-q', '-b', 'main');
for (let i = 0; i < 5000; i++) writeFileSync(join(project, `变更-${String(i).padStart(4, '0')}.txt`), `${i}\n`);
await openProjectAtStart(run, project, 'stalls-project');
await connected(run.app);

const press = async (selector) => {
  const { x, y } = await centreOf(run.app, selector);
  await clickIn(run.app, x, y);
};
const settled = () => exec(`return !document.querySelector('.message.loading');`);

// Each case: prepare (not measured), then act while the probe runs, then wait until done.
const cases = {
  async list() {
    await script({ frames: answerFrames(deepList(1000)), frameDelayMs: 0 });
    return send('list');
  },
  async table() {
    await script({ frames: answerFrames(wideTable(1000, 20)), frameDelayMs: 0 });
    return send('table');
  },
  async git() {
    await exec(START_PROBE);
    await press('[data-button="git"]');
    await waitFor(() => exec(`return document.querySelector('.git-panel') !== null;`), 30000, 'the git panel');
    await sleep(12000); // two polls of the panel beside the first listing
    const result = await exec(STOP_PROBE);
    await press('[data-button="git"]');
    return result;
  },
  async paste() {
    await script({ frames: null, frameDelayMs: 0 });
    const text = 'x'.repeat(1023) + '\n';
    const megabyte = text.repeat(1024);
    await exec(START_PROBE);
    // what a paste does to a text box: one insertion through the editing machinery
    await exec(
      `const box = document.querySelector('textarea.message-input'); box.focus();
       document.execCommand('insertText', false, arguments[0]);`,
      [megabyte],
    );
    await sleep(1000);
    await exec(
      `document.querySelector('textarea.message-input').dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));`,
    );
    await waitFor(settled, 60000, 'the answer');
    await sleep(1000);
    return exec(STOP_PROBE);
  },
  async yes() {
    await press('[data-button="terminal"]');
    const terminalText = `return document.querySelector('.terminal-body')?.wrenhavenTerminal?.buffer.active.length ?? 0;`;
    await waitFor(async () => (await exec(terminalText)) > 0, 30000, 'the terminal');
    await sleep(1000);
    const { x, y } = await centreOf(run.app, '.terminal-body');
    await clickIn(run.app, x, y);
    await exec(START_PROBE);
    execFileSync('xdotool', ['type', '--delay', '20', 'yes\n']);
    await sleep(20000);
    execFileSync('xdotool', ['key', 'ctrl+c']);
    await sleep(2000);
    const result = await exec(STOP_PROBE);
    await press('[data-button="terminal"]');
    return result;
  },
};

async function send(label) {
  await exec(`document.querySelector('textarea.message-input')?.focus();`);
  await exec(START_PROBE);
  await exec(
    `const box = document.querySelector('textarea.message-input');
     document.execCommand('insertText', false, arguments[0]);
     box.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));`,
    [label],
  );
  await waitFor(settled, 120000, 'the answer');
  await sleep(1500);
  return exec(STOP_PROBE);
}

const figures = Object.fromEntries(only.map((name) => [name, []]));
try {
  for (let r = 0; r < runs; r++) {
    for (const name of only) {
      await exec(`document.querySelector('[title="新建会话"]')?.click();`).catch(() => {});
      const result = await cases[name]();
      figures[name].push(result.gap);
      console.log(`run ${r + 1} ${name}: longest gap ${result.gap.toFixed(0)} ms over ${result.frames} frames`);
    }
  }
} finally {
  await run.close();
}
console.log(`\ncase   median of ${runs} (aim <= ${AIM_MS} ms)`);
for (const name of only) {
  const m = median(figures[name]);
  console.log(`${name.padEnd(6)} ${m.toFixed(0).padStart(6)} ms ${m <= AIM_MS ? 'within' : 'OVER'}`);
}
