#!/usr/bin/env node
// Chat streaming benchmark in the real window: a scripted answer of 2,000 frames (reasoning, tool
// calls, ~200 KB of Markdown with code) streamed from the stand-in back end, beside the same
// answer drawn once from the store. Run through bench/chat/run.
//
//   node stream_bench.mjs [--runs N] [--frame-delay-ms T]
//
// T is the stand-in's pause between frames: 0 sends them back to back (the page's own speed),
// 1 about a thousand frames a second.
import { readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Worker } from 'node:worker_threads';
import { spawn } from 'node:child_process';
import { makeHome } from '../../tests/e2e/fixture-env.mjs';
import { startApp, startDriver, waitFor } from '../../tests/e2e/webdriver.mjs';
import { benchFrames } from './answer-script.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const probe = readFileSync(join(here, 'probe.js'), 'utf8');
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

// CPU time the page's web process has used (its threads, the compositor's included): on a
// loaded machine the wall times above depend on how much of a core the page got, this less so.
function statFields(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
}
// CPU time by thread name (threads that ended are left out): the main thread, where the page's script, style, layout and painting
// run, is one of those named after the process.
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
function pageThreads() {
  const out = {};
  for (const { entry } of pageProcesses()) {
    try {
      for (const task of readdirSync(`/proc/${entry}/task`)) {
        const name = readFileSync(`/proc/${entry}/task/${task}/comm`, 'utf8').trim();
        const f = statFields(`${entry}/task/${task}`);
        out[name] = (out[name] ?? 0) + ((Number(f[11]) + Number(f[12])) * 1000) / 100;
      }
    } catch {
      // gone meanwhile
    }
  }
  return out;
}
function threadDelta(a, b) {
  return Object.entries(b)
    .map(([k, v]) => [k, v - (a[k] ?? 0)])
    .filter(([, v]) => v > 10)
    .sort((x, y) => y[1] - x[1])
    .map(([k, v]) => `${k} ${v.toFixed(0)}`)
    .join(', ');
}
// Page faults of the page's web process (minor ones: memory touched for the first time, or again
// after it was handed back): counts work that churns memory, whatever the machine's load.
function pageFaults() {
  return pageStat(7);
}
function pageCpuMs() {
  return (pageStat(11) + pageStat(12)) * 10;
}
function pageStat(field) {
  let total = 0;
  for (const { fields } of pageProcesses()) total += Number(fields[field]);
  return total;
}

// Diagnosis: the threads of the page's web process and of the window's own process, with the
// files of their scheduler figures.
function schedThreads() {
  const out = [];
  const add = (pid, label) => {
    for (const task of readdirSync(`/proc/${pid}/task`)) {
      const name = readFileSync(`/proc/${pid}/task/${task}/comm`, 'utf8').trim();
      out.push({
        label: `${label}:${task === String(pid) ? 'main' : name}:${task}`,
        path: `/proc/${pid}/task/${task}/schedstat`,
      });
    }
  };
  for (const { entry, fields } of pageProcesses()) {
    add(entry, 'web');
    add(fields[1], 'ui');
  }
  return out;
}
function startSampler() {
  const threads = schedThreads();
  const worker = new Worker(join(here, 'sched-sampler.mjs'), { workerData: { threads } });
  const ready = new Promise((resolve) => worker.once('message', ({ stop }) => resolve(stop)));
  return {
    async stop() {
      const flag = await ready;
      const done = new Promise((resolve) =>
        worker.once('message', ({ samples }) => resolve(samples)),
      );
      Atomics.store(flag, 0, 1);
      const samples = await done;
      await worker.terminate();
      return { threads: threads.map((t) => t.label), samples };
    },
  };
}

async function oneRun(frames, lastMark) {
  const home = makeHome('wh-bench-chat-');
  // WH_BENCH_DMABUF=1: the web view's default renderer (composited, as on a user's desktop)
  // instead of the one the tests pin under the virtual display
  const driver = await startDriver(
    process.env.WH_BENCH_DMABUF ? { ...home.env, WEBKIT_DISABLE_DMABUF_RENDERER: '0' } : home.env,
  );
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
    // diagnosis: style and layout forced after each animation-frame callback, and extra style rules
    if (process.env.WH_BENCH_TRACE) await app.exec(`window.__chatBench.traceChanges = true;`);
    if (process.env.WH_BENCH_LAYOUT) await app.exec(`window.__chatBench.measureLayout = true;`);
    if (process.env.WH_BENCH_JS) await app.exec(process.env.WH_BENCH_JS);
    if (process.env.WH_BENCH_CSS)
      await app.exec(
        `const s = document.createElement('style'); s.textContent = arguments[0]; document.head.append(s);`,
        [process.env.WH_BENCH_CSS],
      );
    const expected = frames.filter((f) => typeof f === 'object').length;
    // The message goes in as typed text and Enter, through the page's own input handling.
    const sampler = process.env.WH_BENCH_SCHED ? startSampler() : null;
    // diagnosis: a profile of the web process over the stream
    const perf = process.env.WH_BENCH_PERF
      ? spawn(
          'perf',
          [
            'record',
            '-g',
            '-o',
            process.env.WH_BENCH_PERF,
            '-p',
            [...pageProcesses()].map((p) => p.entry).join(','),
          ],
          { stdio: 'ignore' },
        )
      : null;
    if (perf) await new Promise((resolve) => setTimeout(resolve, 500));
    const cpuAtSend = pageCpuMs();
    const faultsAtSend = pageFaults();
    const threadsAtSend = pageThreads();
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
    if (perf) {
      const ended = new Promise((resolve) => perf.once('exit', resolve));
      perf.kill('SIGINT');
      await ended;
    }
    if (sampler) {
      const sched = await sampler.stop();
      sched.timeOrigin = await app.exec(`return performance.timeOrigin;`);
      // to place the samples of a profile (monotonic clock) beside the frames
      sched.monotonicMinusEpochMs = Number(process.hrtime.bigint()) / 1e6 - Date.now();
      writeFileSync(process.env.WH_BENCH_SCHED, JSON.stringify(sched));
    }
    const streamFaults = pageFaults() - faultsAtSend;
    if (process.env.WH_BENCH_TRACE)
      console.log('stream threads:', threadDelta(threadsAtSend, pageThreads()));
    if (process.env.WH_BENCH_TRACE) {
      const trace = await app.exec(`return window.__chatBench.trace;`);
      const gaps = trace
        .slice(1)
        .map((t, i) => [t[0] - trace[i][0], trace[i], t])
        .sort((a, b) => b[0] - a[0]);
      console.log(
        'frames',
        trace.length,
        'biggest gaps [ms, before, after] with [time, frames arrived, answer children]:',
      );
      for (const g of gaps.slice(0, 8)) console.log(JSON.stringify(g));
      // a file name: the whole trace goes there, [time, frames arrived, answer children, _, page work ms]
      if (process.env.WH_BENCH_TRACE.endsWith('.json'))
        writeFileSync(process.env.WH_BENCH_TRACE, JSON.stringify(trace));
    }
    if (process.env.WH_BENCH_TRACE)
      console.log(
        'stream work in animation frames',
        Math.round(
          await app.exec(
            `return [...window.__chatBench.work.values()].reduce((a, b) => a + b, 0);`,
          ),
        ),
        'ms',
      );
    // diagnosis: script run once the answer is drawn; it sets window.__benchAfter when done
    if (process.env.WH_BENCH_AFTER) {
      await app.exec(process.env.WH_BENCH_AFTER);
      await waitFor(
        () => app.exec(`return window.__benchAfter !== undefined;`),
        60000,
        'the script',
      );
      console.log('after:', JSON.stringify(await app.exec(`return window.__benchAfter;`)));
    }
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
    const threadsAtStatic = pageThreads();
    await app.exec(`window.__chatBench.watchStatic();
      [...document.querySelectorAll('.session-item')].find((e) => e.textContent.includes('bench')).click();`);
    await waitFor(
      () => app.exec(`return window.__chatBench.staticPaintedAt !== null;`),
      120000,
      'the stored answer',
    );
    const staticCpuMs = pageCpuMs() - cpuAtStatic;
    const staticFaults = pageFaults() - faultsAtStatic;
    if (process.env.WH_BENCH_TRACE)
      console.log('static threads:', threadDelta(threadsAtStatic, pageThreads()));
    const still = await app.exec(`const b = window.__chatBench;
      return { start: b.staticStart, painted: b.staticPaintedAt, ticks: b.staticTicks, work: b.staticWork };`);
    if (process.env.WH_BENCH_TRACE)
      console.log('static work in animation frames', Math.round(still.work), 'ms');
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
