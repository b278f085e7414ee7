#!/usr/bin/env node
// Diagnosis: sets each animation frame of a traced run beside what the web process's threads did
// in it, from the files of `WH_BENCH_TRACE=/a.json WH_BENCH_SCHED=/b.json`.
//
//   node sched-report.mjs a.json b.json
//
// "rest" is a frame's time after the page's own work (style, layout, painting...). The
// allocator's scavenger is the unnamed thread of the web process that ran longest; the
// collector's helpers are the "HeapHelper" threads.
import { readFileSync } from 'node:fs';

const [tracePath, schedPath] = process.argv.slice(2);
const trace = JSON.parse(readFileSync(tracePath, 'utf8'));
const { threads, samples, timeOrigin } = JSON.parse(readFileSync(schedPath, 'utf8'));

const times = samples.map((row) => row[0]);
function sampleAt(ms) {
  let lo = 0;
  let hi = times.length - 1;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (times[mid] < ms) lo = mid + 1;
    else hi = mid;
  }
  return samples[lo];
}
// run time (ms) of thread k between two page times
const ran = (k, from, to) =>
  (sampleAt(timeOrigin + to)[1 + 2 * k] - sampleAt(timeOrigin + from)[1 + 2 * k]) / 1e6;
const total = (k) => (samples.at(-1)[1 + 2 * k] - samples[0][1 + 2 * k]) / 1e6;

const indexOf = (test) => threads.flatMap((label, k) => (test(label) ? [k] : []));
const [main] = indexOf((l) => l.startsWith('web:main:'));
const scavenger = indexOf((l) => l.startsWith('web:WebKitWebProces:')).sort(
  (a, b) => total(b) - total(a),
)[0];
const helpers = indexOf((l) => l.includes(':HeapHelper:'));

const frames = [];
for (let i = 0; i + 1 < trace.length; i++) {
  const [time, , , raw, work] = trace[i];
  if (work === undefined) continue;
  const next = trace[i + 1][3];
  const gap = trace[i + 1][0] - time;
  frames.push({
    i,
    gap,
    work,
    rest: gap - work,
    mainInRest: ran(main, raw + work, next),
    scavenger: scavenger === undefined ? 0 : ran(scavenger, raw, next),
    collector: helpers.reduce((sum, k) => sum + ran(k, raw, next), 0),
  });
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[sorted.length >> 1] : NaN;
};
function correlation(xs, ys) {
  const mean = (v) => v.reduce((a, b) => a + b, 0) / v.length;
  const mx = mean(xs);
  const my = mean(ys);
  let sxy = 0;
  let sx = 0;
  let sy = 0;
  xs.forEach((x, i) => {
    sxy += (x - mx) * (ys[i] - my);
    sx += (x - mx) ** 2;
    sy += (ys[i] - my) ** 2;
  });
  return sx && sy ? sxy / Math.sqrt(sx * sy) : 0;
}

const busy = frames.filter((f) => f.scavenger >= 20);
const quiet = frames.filter((f) => f.scavenger < 5);
const round = (x) => Math.round(x);
console.log(
  `${frames.length} frames; rest median ${median(frames.map((f) => f.rest))} ms ` +
    `(main thread running ${round(median(frames.map((f) => f.mainInRest)))} ms of it); ` +
    `with the scavenger running >= 20 ms: ${busy.length} frames, rest median ${median(busy.map((f) => f.rest))} ms; ` +
    `under 5 ms: rest median ${median(quiet.map((f) => f.rest))} ms; ` +
    `correlation of rest and scavenger ${correlation(
      frames.map((f) => f.rest),
      frames.map((f) => f.scavenger),
    ).toFixed(2)}`,
);
console.log('frame  gap  work  rest  scavenger  collector helpers');
for (const f of frames)
  if (f.gap > 90 || f.scavenger >= 20 || f.collector >= 10)
    console.log(
      [f.i, f.gap, f.work, f.rest, round(f.scavenger), round(f.collector)]
        .map((v) => String(v).padStart(5))
        .join(' '),
    );
