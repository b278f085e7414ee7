// Large answers and requests through the bridge, timed in the real window's page with
// performance.now(), each beside the same job done by a native tool in the same run, turns
// interleaved so that both see the same caches and machine load. Run it through bench/bridge/run.
import { spawnSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { performance } from 'node:perf_hooks';
import { makeHome } from '../../tests/e2e/fixture-env.mjs';
import { sleep, startApp, startDriver } from '../../tests/e2e/webdriver.mjs';

const options = { runs: 5, entries: 100000, binaryMb: 50, textMb: 20, only: '' };
for (let i = 2; i < process.argv.length; i += 2) {
  const key = process.argv[i].replace(/^--/, '');
  if (!(key in options)) throw new Error(`unknown option ${process.argv[i]}`);
  options[key] = key === 'only' ? process.argv[i + 1] : Number(process.argv[i + 1]);
}

const home = makeHome('wh-bridge-bench-');
const data = join(home.root, 'data-files');
const tree = join(data, 'tree');
const binary = join(data, 'blob.bin');
const text = join(data, 'text.txt');
const written = join(data, 'written.txt');
const copied = join(data, 'copied.txt');

// Three levels of ten folders, the files spread over the deepest thousand; names mix case and
// one in twenty is not ASCII.
function makeTree(root, entries) {
  const files = entries - 1110;
  for (let a = 0; a < 10; a++)
    for (let b = 0; b < 10; b++)
      for (let c = 0; c < 10; c++) {
        const leaf = join(root, `Module_${a}`, `pkg${b}`, `Src_${c}`);
        mkdirSync(leaf, { recursive: true });
        const index = (a * 10 + b) * 10 + c;
        const count = Math.floor(files / 1000) + (index < files % 1000 ? 1 : 0);
        for (let f = 0; f < count; f++) {
          const name =
            f % 20 === 0 ? `Résumé_${f}.md` : f % 3 === 0 ? `File_${f}.TXT` : `file_${f}.cpp`;
          writeFileSync(join(leaf, name), '');
        }
      }
}

// Source-like lines, one in eight with Chinese text.
function makeText(bytes) {
  const lines = [];
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    const line =
      i % 8 === 0
        ? `    // 第 ${i} 行: 读取配置并返回结果 "quoted" \\ tab\t\n`
        : `    const value${i} = compute(${i}, "item-${i}") + offset; // plain ASCII\n`;
    lines.push(line);
    size += Buffer.byteLength(line);
  }
  return lines.join('');
}

function native(args) {
  const t = performance.now();
  const result = spawnSync(args[0], args.slice(1), { stdio: ['ignore', 'ignore', 'inherit'] });
  if (result.status !== 0) throw new Error(`${args.join(' ')} failed`);
  return performance.now() - t;
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const n = sorted.length;
  return n % 2 ? sorted[(n - 1) / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
};

// The window process (or its web process): the one running with this run's home.
function appPid(command = 'wrenhaven') {
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      if (!readFileSync(`/proc/${name}/comm`, 'utf8').startsWith(command)) continue;
      if (readFileSync(`/proc/${name}/environ`, 'latin1').split('\0').includes(`HOME=${home.root}`))
        return Number(name);
    } catch {
      // gone, or not ours
    }
  }
  return 0;
}
const rssKib = (pid) =>
  Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);

async function main() {
  console.log(
    `machine: ${readFileSync('/proc/cpuinfo', 'utf8').match(/^processor/gm).length} cores, load ` +
      readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' '),
  );
  mkdirSync(tree, { recursive: true });
  makeTree(tree, options.entries);
  writeFileSync(binary, randomBytes(options.binaryMb * 1024 * 1024));
  writeFileSync(text, makeText(options.textMb * 1024 * 1024));
  console.log(
    `tree of ${options.entries} entries, ${options.binaryMb} MB binary, ${options.textMb} MB text`,
  );

  const driver = await startDriver(home.env);
  const app = await startApp(driver);
  try {
    await sleep(3000); // the page's own start-up work
    const webPid = appPid('WebKitWebProces');
    const webResting = webPid ? rssKib(webPid) : 0;
    const timed = (cmd, args) =>
      app.execAsync(
        `const [cmd, args, done] = arguments;
        const t = performance.now();
        window.__WRENHAVEN_INTERNALS__.invoke(cmd, args).then(
          (value) => done({ ms: performance.now() - t, size: typeof value === 'string' ? value.length : JSON.stringify(value).length }),
          (error) => done({ error: String(error) }));`,
        [cmd, args],
      );
    // write_file sends text that the page holds already.
    await app.execAsync(
      `const [path, done] = arguments;
      window.__WRENHAVEN_INTERNALS__.invoke('read_file', { path }).then((t) => { window.__benchText = t; done(t.length); });`,
      [text],
    );
    const write = () =>
      app.execAsync(
        `const [path, done] = arguments;
        const t = performance.now();
        window.__WRENHAVEN_INTERNALS__.invoke('write_file', { path, content: window.__benchText }).then(
          () => done({ ms: performance.now() - t }), (error) => done({ error: String(error) }));`,
        [written],
      );
    // The small call beside raw echoes through the same message handler, posted without the
    // page-side wrapper and answered at once, before any command runs: a text of the call's own
    // length and shape that names no command (the platform's round trip for the same message),
    // and the number 0. Blocks take turns so that drift weighs on all alike.
    const small = (calls, blocks, only) =>
      app.execAsync(
        `const [calls, blocks, only, done] = arguments;
        (async () => {
          const I = window.__WRENHAVEN_INTERNALS__;
          const handler = window.webkit.messageHandlers.wrenhaven;
          const cases = {
            call: () => I.invoke('path_exists', { path: '/' }),
            echo: () => handler.postMessage('{"cmx":"path_exists","side":true,"args":{"path":"/"}}'),
            number: () => handler.postMessage(0),
          };
          const names = Object.keys(cases).filter((name) => only.includes(name));
          const spent = { call: [], echo: [], number: [] };
          for (let b = -1; b < blocks; b++) {
            // Each block begins with another case, so none always follows the same one.
            for (let k = 0; k < names.length; k++) {
              const name = names[(b + 1 + k) % names.length];
              const t = performance.now();
              for (let i = 0; i < calls; i++) await cases[name]();
              if (b >= 0) spent[name].push(((performance.now() - t) / calls) * 1000);
            }
          }
          done(spent);
        })();`,
        [calls, blocks, only],
      );
    const cases = [
      [
        'list_directory_tree',
        () => timed('list_directory_tree', { path: tree, maxDepth: 10 }),
        'find | wc -l',
        () => native(['sh', '-c', `find '${tree}' | wc -l >/dev/null`]),
        4,
      ],
      [
        'read_file_binary',
        () => timed('read_file_binary', { path: binary }),
        'base64 -w0',
        () => native(['sh', '-c', `base64 -w0 '${binary}' >/dev/null`]),
        3,
      ],
      [
        'read_file',
        () => timed('read_file', { path: text }),
        'cat',
        () => native(['sh', '-c', `cat '${text}' >/dev/null`]),
        8,
      ],
      ['write_file', write, 'cp', () => native(['cp', text, copied]), 8],
    ].filter(([name]) => !options.only || options.only.split(',').includes(name));

    for (const [name, page, tool, job, aim] of cases) {
      const ours = [];
      const theirs = [];
      for (let i = -1; i < options.runs; i++) {
        const answer = await page();
        if (answer.error) throw new Error(`${name}: ${answer.error}`);
        const t = job();
        if (i >= 0) (ours.push(answer.ms), theirs.push(t));
      }
      const a = median(ours);
      const b = median(theirs);
      console.log(
        `${name.padEnd(20)} page ${a.toFixed(1).padStart(8)} ms   ${tool.padEnd(12)} ${b.toFixed(1).padStart(7)} ms   ratio ${(a / b).toFixed(2)} (aim <= ${aim})`,
      );
    }

    // Long blocks (medians), then short turns, where drift of the machine weighs on the cases
    // alike (means over all turns; a turn is several ticks of the page's clock).
    const mean = (values) => values.reduce((a, b) => a + b, 0) / values.length;
    // In turns the call and the same text's echo alternate: the echo of 0 takes the echo's road
    // and would keep it warm for the echo's turn, while the call's road (the side channel) only
    // ever follows the other two.
    for (const [calls, blocks, sum, how, only] of [
      [500, 30, median, 'medians of 30 blocks of 500', ['call', 'echo', 'number']],
      [25, 200, mean, 'means of 200 turns of 25', ['call', 'echo']],
    ]) {
      // In pieces, each well within the driver's script timeout on a loaded machine.
      const trips = { call: [], echo: [], number: [] };
      for (let done = 0; done < blocks; done += 5) {
        const piece = await small(calls, Math.min(5, blocks - done), only);
        for (const name of Object.keys(trips)) trips[name].push(...piece[name]);
      }
      const callUs = sum(trips.call);
      const echoUs = sum(trips.echo);
      const numberUs = trips.number.length ? sum(trips.number) : 0;
      console.log(
        `path_exists round trip ${callUs.toFixed(0).padStart(6)} us   raw echo ${echoUs.toFixed(0).padStart(6)} us   ` +
          `ratio ${(callUs / echoUs).toFixed(2)} (aim <= 1.1; ${how})` +
          (numberUs
            ? `; echo of the number 0 ${numberUs.toFixed(0)} us, ratio ${(callUs / numberUs).toFixed(2)}`
            : ''),
      );
    }

    // Memory of the window process around one large read.
    const pid = appPid();
    if (pid && (!options.only || options.only.includes('read_file_binary'))) {
      await sleep(5000);
      const resting = rssKib(pid);
      let peak = resting;
      const sampler = setInterval(() => (peak = Math.max(peak, rssKib(pid))), 2);
      const answer = await timed('read_file_binary', { path: binary });
      clearInterval(sampler);
      peak = Math.max(peak, rssKib(pid));
      await sleep(5000);
      const after = rssKib(pid);
      const mib = (kib) => (kib / 1024).toFixed(1);
      const answerMib = answer.size / 1048576;
      console.log(
        `window process during read_file_binary: resting ${mib(resting)} MiB, peak ${mib(peak)} MiB ` +
          `(+${mib(peak - resting)} = ${((peak - resting) / 1024 / answerMib).toFixed(2)}x the ${answerMib.toFixed(1)} MiB answer, aim <= 3), ` +
          `5 s later ${mib(after)} MiB (+${mib(after - resting)}, aim <= 20)`,
      );
    }
    if (webPid) {
      await sleep(20000);
      const mib = (kib) => (kib / 1024).toFixed(1);
      console.log(
        `web process: ${mib(webResting)} MiB after start-up, ${mib(rssKib(webPid))} MiB 20 s after the last job`,
      );
    }
  } finally {
    await app.end();
    await driver.stop();
    rmSync(home.root, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
