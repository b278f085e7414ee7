// See stalls. How long the page's thread goes without an animation frame while the terminal
// panel takes a flood: `yes` for --yes-s seconds (then Ctrl+C, timed until the prompt is drawn
// again), and --random-mb MB of /dev/urandom (timed until a marker after it has been parsed).
// Prints the longest gap between animation frames, how many gaps passed 50 and 100 ms, what
// reached the page, and the memory of both processes.
import { readFileSync, readdirSync } from "node:fs";
import { parseArgs } from "node:util";
import { launch } from "../../tests/e2e/harness.mjs";
import { openTerminalAtPrompt } from "./big_file.mjs";

const { values } = parseArgs({
  options: {
    "yes-s": { type: "string", default: "20" },
    "random-mb": { type: "string", default: "20" },
    runs: { type: "string", default: "1" },
  },
});
const YES_S = Number(values["yes-s"]);
const RANDOM_BYTES = Math.round(Number(values["random-mb"]) * 1e6);
const RUNS = Number(values.runs);
const phase = (what) =>
  console.error(`[${new Date().toISOString().slice(11, 19)}] ${what}`);

const run = await launch({ prefix: "wh-bench-stall-", env: { PS1: "wh$ " } });
try {
  const app = run.app;
  await openTerminalAtPrompt(app);
  await fetch(`${app.base}/timeouts`, {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify({ script: 600000 }),
  });
  // Frame gaps, and the characters of "terminal-output" that reached the page.
  await app.exec(`const probe = { on: false, last: 0, gaps: [], chars: 0, tail: '' };
    window.__whProbe = probe;
    const tick = (now) => {
      if (!probe.on) return;
      if (probe.last) probe.gaps.push(now - probe.last);
      probe.last = now;
      requestAnimationFrame(tick);
    };
    probe.start = () => {
      probe.on = true; probe.last = 0; probe.gaps = []; probe.chars = 0; probe.tail = '';
      requestAnimationFrame(tick);
    };
    probe.stop = () => {
      probe.on = false;
      const g = probe.gaps;
      return { max: Math.max(0, ...g), over50: g.filter((x) => x > 50).length,
        over100: g.filter((x) => x > 100).length, frames: g.length, chars: probe.chars };
    };
    window.__WRENHAVEN_INTERNALS__.listen('terminal-output', (text) => {
      probe.chars += text.length;
      probe.tail = (probe.tail + text.slice(-64)).slice(-64);
    });`);

  const web = processes(
    (name, env) =>
      name.startsWith("WebKitWebProces") && env.includes(`HOME=${run.root}`),
  );
  const shell = processes(
    (name, env) =>
      name.startsWith("wrenhaven-desk") && env.includes(`HOME=${run.root}`),
  );
  const rss = (pids) =>
    pids.reduce((sum, pid) => {
      try {
        const m = /VmRSS:\s+(\d+)/.exec(
          readFileSync(`/proc/${pid}/status`, "utf8"),
        );
        return sum + (m ? Number(m[1]) / 1024 : 0);
      } catch {
        return sum;
      }
    }, 0);
  const memory = { web: 0, shell: 0 };
  const sampler = setInterval(() => {
    memory.web = Math.max(memory.web, rss(web));
    memory.shell = Math.max(memory.shell, rss(shell));
  }, 250);
  const resetMemory = () => (
    (memory.web = rss(web)),
    (memory.shell = rss(shell))
  );

  const write = (data) =>
    app.execAsync(
      `const [data, done] = arguments;
      window.__WRENHAVEN_INTERNALS__.invoke('terminal_write', { data }).then(() => done(null), (e) => done(String(e)));`,
      [data],
    );
  const atPrompt = (limitMs) =>
    app.execAsync(
      `const [limit, done] = arguments;
      const t = document.querySelector('.terminal-body').wrenhavenTerminal;
      const start = performance.now();
      const look = () => {
        const b = t.buffer.active;
        const row = b.getLine(b.baseY + b.cursorY)?.translateToString(true) ?? '';
        if (row.startsWith('wh$')) return done(performance.now() - start);
        if (performance.now() - start > limit) return done('no prompt after ' + limit + ' ms: ' + JSON.stringify(row));
        requestAnimationFrame(look);
      };
      look();`,
      [limitMs],
    );
  const report = (what, probe, extra) =>
    console.log(
      `${what}: longest frame gap ${probe.max.toFixed(0)} ms, gaps >50 ms ${probe.over50}, >100 ms ${probe.over100}, ` +
        `${probe.frames} frames, ${(probe.chars / 1e6).toFixed(1)} M chars shown; ` +
        `RSS max web ${memory.web.toFixed(0)} MiB, shell ${memory.shell.toFixed(0)} MiB${extra}`,
    );

  for (let i = 0; i < RUNS; i++) {
    phase(`run ${i + 1}: yes for ${YES_S} s`);
    await write("clear\r");
    await atPrompt(30000);
    resetMemory();
    await app.exec("window.__whProbe.start();");
    await write("yes\r");
    await new Promise((r) => setTimeout(r, YES_S * 1000));
    const ctrlC = await app.execAsync(
      `const done = arguments[0];
      const start = performance.now();
      window.__WRENHAVEN_INTERNALS__.invoke('terminal_write', { data: '\\x03' });
      const t = document.querySelector('.terminal-body').wrenhavenTerminal;
      const look = () => {
        const b = t.buffer.active;
        const row = b.getLine(b.baseY + b.cursorY)?.translateToString(true) ?? '';
        if (row.startsWith('wh$')) return done(performance.now() - start);
        if (performance.now() - start > 60000) return done('no prompt: ' + JSON.stringify(row));
        requestAnimationFrame(look);
      };
      look();`,
    );
    const yes = await app.exec("return window.__whProbe.stop();");
    report(
      `yes ${YES_S} s`,
      yes,
      `; Ctrl+C to the prompt ${typeof ctrlC === "number" ? ctrlC.toFixed(0) + " ms" : ctrlC}`,
    );

    phase(`run ${i + 1}: ${RANDOM_BYTES / 1e6} MB of /dev/urandom`);
    await write("clear\r");
    await atPrompt(30000);
    resetMemory();
    const marker = `WH-RANDOM-END-${i}`;
    await app.exec("window.__whProbe.start();");
    // After the noise: cancel any half-read sequence, end any string, reset the emulator.
    const command = `head -c ${RANDOM_BYTES} /dev/urandom; printf '\\030\\033\\\\\\033c'; echo ${marker.slice(0, 6)}''${marker.slice(6)}\r`;
    const took = await app.execAsync(
      `const [command, marker, done] = arguments;
      const start = performance.now();
      const t = document.querySelector('.terminal-body').wrenhavenTerminal;
      const probe = window.__whProbe;
      const look = () => {
        if (probe.tail.includes(marker)) return t.write('', () => done(performance.now() - start));
        if (performance.now() - start > 300000) return done('no marker');
        setTimeout(look, 20);
      };
      window.__WRENHAVEN_INTERNALS__.invoke('terminal_write', { data: command });
      look();`,
      [command, marker],
    );
    const random = await app.exec("return window.__whProbe.stop();");
    report(
      `urandom ${RANDOM_BYTES / 1e6} MB`,
      random,
      `; until parsed ${typeof took === "number" ? took.toFixed(0) + " ms" : took}`,
    );
    // What the noise typed back (answers to queries in it) is thrown away with the line.
    await write("\x03");
    await atPrompt(30000).catch(() => {});
  }
  clearInterval(sampler);
} finally {
  await run.close();
}

function processes(match) {
  return readdirSync("/proc")
    .filter((pid) => /^\d+$/.test(pid))
    .filter((pid) => {
      try {
        const name = readFileSync(`/proc/${pid}/comm`, "utf8").trim();
        const env = readFileSync(`/proc/${pid}/environ`, "utf8").split("\0");
        return match(name, env);
      } catch {
        return false;
      }
    });
}
