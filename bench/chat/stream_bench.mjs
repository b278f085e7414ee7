#!/usr/bin/env node
// Chat streaming benchmark in the real window: a scripted answer of 2,000 frames (reasoning, tool
// calls, ~200 KB of Markdown with code) streamed from the stand-in back end, beside the same
// answer drawn once from the store. Run through bench/chat/run.
//
//   node stream_bench.mjs [--runs N] [--frame-delay-ms T]
//
// T is the stand-in's pause between frames: 0 sends them back to back (the page's own speed),
// 1 about a thousand frames a second.
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { makeHome } from '../../tests/e2e/fixture-env.mjs';
import { startApp, startDriver, waitFor } from '../../tests/e2e/webdriver.mjs';
import { benchFrames } from './answer-script.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const probe = readFileSync(join(here, 'frame_probe.js'), 'utf8');
const wire = 'http://127.0.0.1:4808';

function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at < 0 ? fallback : Number(process.argv[at + 1]);
}
const runs = option('--runs', 3);
const frameDelayMs = option('--frame-delay-ms', 0);

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const maxGap = (ticks) => ticks.slice(1).reduce((max, t, i) => Math.max(max, t - ticks[i]), 0);

function statFields(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
}
// The web processes of this run's window, each with the fields of its stat line.
function* pageProcesses() {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (!readFileSync(`/proc/${entry}/comm`, 'utf8').startsWith('WebKitWebProces')) continue;
      const fields = statFields(entry);
      // the driver this script started leads the session
      if (Number(statFields(fields[3])[1]) === process.pid) yield { entry, fields };
    } catch {
      // gone meanwhile
    }
  }
}
// Page faults of the page's web process (minor ones: memory touched for the first time, or again
// after it was handed back): counts work that churns memory, whatever the machine's load.
function pageFaults() {
  return pageStat(7);
}
// CPU time the page's web process has used (all its threads): on a loaded machine the wall
// times depend on how much of a core the page got, this less so.
function pageCpuMs() {
  return (pageStat(11) + pageStat(12)) * 10;
}
function pageStat(field) {
  let total = 0;
  for (const { fields } of pageProcesses()) total += Number(fields[field]);
  return total;
}

async function oneRun(frames, lastMark) {
  const home = makeHome('wh-bench-chat-');
  const driver = await startDriver(home.env);
  try {
    const app = await startApp(driver);
    await waitFor(
      () =>
        app.exec(`return document.querySelector('[data-status]')?.dataset.status === 'connected';`),
      60000,
      'the back end',
    );
    const set = await fetch(`${wire}/__script`, {
      method: 'POST',
      body: JSON.stringify({ frames, frameDelayMs }),
    });
    if (!set.ok) throw new Error('the stand-in refused the script');
    await app.exec(probe);
    const expected = frames.filter((f) => typeof f === 'object').length;
    // The message goes in as typed text and Enter, through the page's own input handling.
    const cpuAtSend = pageCpuMs();
    const faultsAtSend = pageFaults();
    await app.exec(
      `const box = document.querySelector('.message-input');
       const set = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set;
       set.call(box, 'bench');
       box.dispatchEvent(new Event('input', { bubbles: true }));
       window.__chatBench.watchStream(arguments[0], arguments[1]);
       box.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));`,
      [expected, lastMark],
    );
    await waitFor(
      () => app.exec(`return window.__chatBench.paintedAt !== null;`),
      300000,
      'the answer',
    );
    const streamCpuMs = pageCpuMs() - cpuAtSend;
    const streamFaults = pageFaults() - faultsAtSend;
    const stream = await app.exec(`const b = window.__chatBench;
      return { first: b.first, last: b.last, arrived: b.arrived, painted: b.paintedAt, ticks: b.ticks,
               chars: document.querySelector('.chat-messages .message.assistant:last-child .text-item').textContent.length };`);

    // Static: another conversation, then this one again, drawn from the store in one go.
    await app.exec(`document.querySelector('.chat-add-btn').click();`);
    await waitFor(
      () => app.exec(`return !document.querySelector('.chat-messages .message');`),
      20000,
      'an empty chat',
    );
    const cpuAtStatic = pageCpuMs();
    const faultsAtStatic = pageFaults();
    await app.exec(`window.__chatBench.watchStatic();
      [...document.querySelectorAll('.session-item')].find((e) => e.textContent.includes('bench')).click();`);
    await waitFor(
      () => app.exec(`return window.__chatBench.staticPaintedAt !== null;`),
      120000,
      'the stored answer',
    );
    const staticCpuMs = pageCpuMs() - cpuAtStatic;
    const staticFaults = pageFaults() - faultsAtStatic;
    const still = await app.exec(`const b = window.__chatBench;
      return { start: b.staticStart, painted: b.staticPaintedAt, ticks: b.staticTicks };`);
    await app.end();
    return {
      streamMs: stream.painted - stream.first,
      arrivalMs: stream.last - stream.first,
      tailMs: stream.painted - stream.last,
      gapMs: maxGap(stream.ticks),
      staticMs: still.painted - still.start,
      staticGapMs: maxGap(still.ticks),
      streamCpuMs,
      staticCpuMs,
      streamFaults,
      staticFaults,
      arrived: stream.arrived,
      chars: stream.chars,
    };
  } finally {
    await driver.stop();
    home.remove();
  }
}

const { frames, markdown } = benchFrames();
// a name only the answer's last piece holds
const lastMark = [...markdown.matchAll(/step_?\d+/g)].at(-1)[0];
console.log(
  `script: ${frames.length - 2} content frames + done + [DONE], ${Buffer.byteLength(markdown)} bytes of Markdown, frame delay ${frameDelayMs} ms`,
);
const results = [];
for (let i = 0; i < runs; i++) {
  const result = await oneRun(frames, lastMark);
  results.push(result);
  const f = (x) => x.toFixed(0).padStart(6);
  console.log(
    `run ${i + 1}: streaming ${f(result.streamMs)} ms (arrival ${f(result.arrivalMs)}, after the last frame ${f(result.tailMs)}), longest frame gap ${f(result.gapMs)} ms; static ${f(result.staticMs)} ms (its longest gap ${f(result.staticGapMs)} ms); ratio ${(result.streamMs / result.staticMs).toFixed(2)}; page CPU ${f(result.streamCpuMs)} / ${f(result.staticCpuMs)} ms, page faults ${result.streamFaults} / ${result.staticFaults}`,
  );
}
const pick = (key) => median(results.map((r) => r[key]));
console.log(
  `median of ${runs}: streaming ${pick('streamMs').toFixed(0)} ms, static ${pick('staticMs').toFixed(0)} ms, ` +
    `ratio ${median(results.map((r) => r.streamMs / r.staticMs)).toFixed(2)}, longest frame gap ${pick('gapMs').toFixed(0)} ms`,
);
