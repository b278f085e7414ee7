#!/usr/bin/env node
// Costly Markdown shapes in the real window (heavy-shapes.mjs): each streamed from the stand-in
// back end, then opened again from the store, with the longest gap between animation frames in
// each and the web process's peak resident size. Run through bench/chat/run-shapes.
//
//   node shapes_bench.mjs [--only REGEX] [--frames N] [--cap-s S]
//
// N: frames a shape is streamed in (default 2,000); S: how long a phase may take before the
// page counts as frozen (default 150 s; the rest of that shape is then skipped).
import { readFileSync, readdirSync } from 'node:fs';
import { makeHome } from '../../tests/e2e/fixture-env.mjs';
import { startApp, startDriver, waitFor } from '../../tests/e2e/webdriver.mjs';
import { LAST_LINE, SHAPES, EDGE, shapeFrames } from './heavy-shapes.mjs';

const wire = 'http://127.0.0.1:4808';
const arg = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at < 0 ? fallback : process.argv[at + 1];
};
const only = new RegExp(arg('--only', '.'));
const frameCount = Number(arg('--frames', 2000));
const capMs = Number(arg('--cap-s', 150)) * 1000;

// Animation frames from `start()` on, and the frame after the one that shows the answer's last
// line with its metadata line.
const PROBE = `
  const probe = { ticks: [], doneAt: null, paintedAt: null };
  window.__shapeProbe = probe;
  const drawn = () => {
    const answer = [...document.querySelectorAll('.chat-messages .message.assistant:not(.loading)')].at(-1);
    const text = answer?.querySelector('.text-item');
    return !!text && !document.querySelector('.chat-messages .message.loading') &&
      !!answer.querySelector('.message-metadata') &&
      !!text.lastElementChild?.textContent.includes(arguments[0]);
  };
  probe.start = () => {
    probe.ticks = []; probe.doneAt = null; probe.paintedAt = null;
    probe.started = performance.now();
    const tick = (time) => {
      probe.ticks.push(time);
      if (probe.doneAt !== null) { probe.paintedAt = time; return; }
      if (drawn()) probe.doneAt = time;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  };`;

const statFields = (pid) => {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
};
// The web processes of this script's window: the driver it started leads their session.
function webProcesses() {
  const out = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (!readFileSync(`/proc/${entry}/comm`, 'utf8').startsWith('WebKitWebProces')) continue;
      if (Number(statFields(statFields(entry)[3])[1]) === process.pid) out.push(entry);
    } catch {
      // gone meanwhile
    }
  }
  return out;
}
const rssMiB = (pid) => {
  try {
    const kb = /VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1];
    return Number(kb ?? 0) / 1024;
  } catch {
    return 0;
  }
};

// The longest gap from the start to the painted end (or to now, for a page still frozen).
async function phase(app, begin) {
  const started = Date.now();
  await begin();
  const ok = await waitFor(
    () => app.exec(`return window.__shapeProbe.paintedAt !== null;`),
    capMs,
    'the answer',
  ).then(
    () => true,
    () => false,
  );
  if (!ok) return { frozen: true, ms: Date.now() - started };
  const {
    ticks,
    started: t0,
    paintedAt,
  } = await app.exec(`const p = window.__shapeProbe;
    return { ticks: p.ticks, started: p.started, paintedAt: p.paintedAt };`);
  let gap = ticks.length ? ticks[0] - t0 : 0;
  for (let i = 1; i < ticks.length; i++) gap = Math.max(gap, ticks[i] - ticks[i - 1]);
  return { frozen: false, ms: paintedAt - t0, gap };
}

async function oneShape(name, markdown) {
  const home = makeHome('wh-bench-shapes-');
  const driver = await startDriver(home.env);
  let peak = 0;
  const sampler = setInterval(() => {
    for (const pid of webProcesses()) peak = Math.max(peak, rssMiB(pid));
  }, 200);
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
      body: JSON.stringify({
        frames: shapeFrames(markdown, frameCount),
        frameDelayMs: 0,
      }),
    });
    if (!set.ok) throw new Error('the stand-in refused the script');
    await app.exec(PROBE, [LAST_LINE]);
    const stream = await phase(app, () =>
      app.exec(`const box = document.querySelector('.message-input');
        const set = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set;
        set.call(box, 'bench');
        box.dispatchEvent(new Event('input', { bubbles: true }));
        window.__shapeProbe.start();
        box.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true, cancelable: true }));`),
    );
    let reopen = null;
    if (!stream.frozen) {
      await app.exec(`document.querySelector('.chat-add-btn').click();`);
      await waitFor(
        () => app.exec(`return !document.querySelector('.chat-messages .message');`),
        20000,
        'an empty chat',
      );
      reopen = await phase(app, () =>
        app.exec(`window.__shapeProbe.start();
          [...document.querySelectorAll('.session-item')].find((e) => e.textContent.includes('bench')).click();`),
      );
    }
    const plain = await app
      .exec(`return !!document.querySelector('.chat-messages .message.assistant .md-plain');`)
      .catch(() => null);
    await app.end().catch(() => undefined);
    return {
      name,
      chars: markdown.length,
      stream,
      reopen,
      plain,
      peakMiB: Math.round(peak),
    };
  } finally {
    clearInterval(sampler);
    await driver.stop();
    home.remove();
  }
}

const show = (p) =>
  !p
    ? '—'
    : p.frozen
      ? `frozen > ${(p.ms / 1000).toFixed(0)} s`
      : `${Math.round(p.gap)} ms (${(p.ms / 1000).toFixed(1)} s)`;

const load = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
console.log(`load ${load()}, ${frameCount} frames a shape`);
console.log(
  '| shape | chars | streamed: longest gap (drawn in) | reopened: longest gap (drawn in) | plain | peak RSS |',
);
console.log('| --- | ---: | ---: | ---: | --- | ---: |');
for (const [name, make] of Object.entries({ ...SHAPES, ...EDGE })) {
  if (!only.test(name)) continue;
  const markdown = make();
  const r = await oneShape(name, markdown);
  console.log(
    `| ${name} | ${r.chars.toLocaleString('en')} | ${show(r.stream)} | ${show(r.reopen)} | ${r.plain ? 'yes' : 'no'} | ${r.peakMiB} MiB |`,
  );
}
console.log(`load ${load()}`);
