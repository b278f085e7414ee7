#!/usr/bin/env node
// On/off pairs of the engine tuning's pieces in one benchmark, interleaved. Run through
// bench/engine-tuning/run (see its README).
//
//   node ab.mjs --bench NAME --off PIECE [--off PIECE ...] [--rounds N]
//
// A round runs the benchmark once with every piece on and once with each named piece off (in
// WH_BENCH_TUNING_OFF), each in a fresh window, the order turned by one each round. A run ends
// once its figures are printed.
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { parseArgs } from "node:util";

// Each figure: its name, where its number stands in the output, whether more is better.
const benches = {
  chat: {
    args: ["bench/chat/stream_bench.mjs", "--runs", "1"],
    figures: [
      ["longest frame gap, ms", /^run 1:.*longest frame gap\s+(\d+) ms/m],
      ["streaming, ms", /^run 1: streaming\s+(\d+) ms/m],
    ],
  },
  "terminal-stalls": {
    args: [
      "bench/terminal-panel/stall_bench.mjs",
      "--yes-s",
      "10",
      "--random-mb",
      "10",
    ],
    figures: [
      ["yes: longest frame gap, ms", /^yes .*?longest frame gap (\d+) ms/m],
      [
        "urandom: longest frame gap, ms",
        /^urandom .*?longest frame gap (\d+) ms/m,
      ],
      ["urandom: until parsed, ms", /until parsed (\d+) ms/],
    ],
  },
  "terminal-cat": {
    args: [
      "bench/terminal-panel/panel_bench.mjs",
      "--mb",
      "20",
      "--runs",
      "1",
      "--flood-s",
      "1",
    ],
    figures: [["cat of 20 MB, ms", /panel \(cat[^:]*: (\d+) ms/]],
  },
  bridge: {
    args: [
      "bench/bridge/bridge_bench.mjs",
      "--entries",
      "100",
      "--runs",
      "3",
      "--only",
      "read_file_binary,read_file",
    ],
    figures: [
      ["read_file_binary 50 MB, ms", /^read_file_binary\s+page\s+([\d.]+) ms/m],
      ["read_file 20 MB, ms", /^read_file\s+page\s+([\d.]+) ms/m],
    ],
  },
};

const { values } = parseArgs({
  options: {
    bench: { type: "string" },
    off: { type: "string", multiple: true },
    rounds: { type: "string", default: "8" },
  },
});
const bench = benches[values.bench];
if (!bench || !values.off?.length)
  throw new Error(
    `--bench one of ${Object.keys(benches).join(", ")} and at least one --off`,
  );
const arms = ["", ...values.off];
const rounds = Number(values.rounds);
const load = () =>
  readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");

// The process and all below it (the driver the benchmark starts leads a group of its own).
function tree(root) {
  const parents = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      parents.set(
        Number(entry),
        Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]),
      );
    } catch {
      // gone meanwhile
    }
  }
  const found = [root];
  for (let i = 0; i < found.length; i++)
    for (const [pid, parent] of parents)
      if (parent === found[i]) found.push(pid);
  return found;
}

// One run of the benchmark with `off` left off; its figures, or an error with its output.
function once(off) {
  const tmp = mkdtempSync(join(tmpdir(), "wh-tuning-ab-"));
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, bench.args, {
      env: { ...process.env, TMPDIR: tmp, WH_BENCH_TUNING_OFF: off },
      stdio: ["ignore", "pipe", "pipe"],
    });
    const closed = new Promise((done) => child.on("close", done));
    let out = "";
    let err = "";
    let finished = false;
    const found = () =>
      bench.figures.map(([, pattern]) => pattern.exec(out)?.[1]);
    const finish = (result) => {
      if (finished) return;
      finished = true;
      for (const pid of tree(child.pid)) {
        try {
          process.kill(pid, "SIGKILL");
        } catch {
          // ended already
        }
      }
      closed.then(() => {
        rmSync(tmp, { recursive: true, force: true });
        result instanceof Error ? reject(result) : resolve(result);
      });
    };
    child.stdout.on("data", (chunk) => {
      out += chunk;
      const numbers = found();
      if (numbers.every((n) => n !== undefined)) finish(numbers.map(Number));
    });
    child.stderr.on("data", (chunk) => (err += chunk));
    child.on("close", () => {
      const numbers = found();
      if (numbers.some((n) => n === undefined))
        finish(
          new Error(
            `the run ended without its figures:\n${out}\n${err.slice(-4000)}`,
          ),
        );
    });
  });
}

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (sorted.length - 1) * q;
  const low = Math.floor(at);
  return (
    sorted[low] +
    (sorted[Math.min(low + 1, sorted.length - 1)] - sorted[low]) * (at - low)
  );
};
const f = (x) => x.toFixed(x >= 100 ? 0 : 1);

console.log(
  `bench ${values.bench}, ${rounds} rounds of ${arms.map((a) => a || "all on").join(" / ")}; ` +
    `${readFileSync("/proc/cpuinfo", "utf8").match(/^processor/gm).length} cores`,
);
const results = arms.map(() => []);
for (let round = 0; round < rounds; round++) {
  for (let k = 0; k < arms.length; k++) {
    const arm = (round + k) % arms.length;
    const before = load();
    const numbers = await once(arms[arm]);
    results[arm].push(numbers);
    console.log(
      `round ${round + 1} ${(arms[arm] ? `${arms[arm]} off` : "all on").padEnd(24)} load ${before}: ` +
        bench.figures.map(([name], i) => `${name} ${f(numbers[i])}`).join(", "),
    );
  }
}
// Lower is better for every figure. A piece pays where, with it on, the figure's upper
// quartile stays below its lower quartile with the piece off.
for (let a = 1; a < arms.length; a++) {
  console.log(
    `${arms[a]}: on / off, median (quartiles; range) of ${rounds} pairs`,
  );
  bench.figures.forEach(([name], i) => {
    const on = results[0].map((r) => r[i]);
    const off = results[a].map((r) => r[i]);
    const side = (v) =>
      `${f(quantile(v, 0.5))} (${f(quantile(v, 0.25))}–${f(quantile(v, 0.75))}; ${f(Math.min(...v))}–${f(Math.max(...v))})`;
    const better = on.filter((v, r) => v < off[r]).length;
    const pays = quantile(on, 0.75) < quantile(off, 0.25);
    console.log(
      `  ${name}: on ${side(on)}, off ${side(off)}; on better in ${better} of ${rounds} pairs; ` +
        (pays ? "a gain beyond the spread" : "no gain beyond the spread"),
    );
  });
}
