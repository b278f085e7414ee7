// Measures the explorer in the real window on a generated project: opening it (expanding the
// project until its rows are painted), a reload after a change (a file written, then 刷新,
// until its row is painted), and what the 3-second poll costs the window: the longest stall of
// the page's script thread and the longest round trip of a tiny command (which waits while the
// shell's event loop is busy) during the polls. `find` lists the same folder in the same run.
import { spawnSync } from 'node:child_process';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launch } from '../../tests/e2e/harness.mjs';
import { sleep, waitFor } from '../../tests/e2e/webdriver.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(`--${name}`);
  return at >= 0 ? Number(args[at + 1]) : fallback;
};
const ENTRIES = option('entries', 100_000);
const RUNS = option('runs', 5);
const POLL_SECONDS = option('poll-seconds', 15);
const keep = args.includes('--keep');

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const ms = (x) => `${x.toFixed(1)} ms`;

// A source-tree shape: 10 folders per level four levels down, files in the deepest folders
// and a few at each level, until `ENTRIES` entries. The poll's four levels see the folders.
function generate(root, entries) {
  let made = 0;
  const folders = [];
  const level = (dir, depth) => {
    for (let i = 0; i < 10 && made < entries; i++) {
      const sub = join(dir, `${['src', 'lib', 'pkg', 'mod', 'core'][depth % 5]}-${i}`);
      mkdirSync(sub);
      made++;
      if (depth < 3) level(sub, depth + 1);
      else folders.push(sub);
    }
    for (let i = 0; i < 2 && made < entries; i++, made++)
      writeFileSync(join(dir, `file-${i}.ts`), '');
  };
  level(root, 0);
  for (let i = 0; made < entries; i++) {
    for (const dir of folders) {
      if (made >= entries) break;
      writeFileSync(join(dir, `m-${i}.ts`), '');
      made++;
    }
  }
  return made;
}

function timeFind(dir) {
  const start = process.hrtime.bigint();
  const out = spawnSync('sh', ['-c', `find "$1" | wc -l`, 'sh', dir], { encoding: 'utf8' });
  return { ms: Number(process.hrtime.bigint() - start) / 1e6, lines: Number(out.stdout.trim()) };
}

const run = await launch({ prefix: 'wh-bench-explorer-' });
const project = join(run.root, 'big-project');
mkdirSync(project);
const made = generate(project, ENTRIES);
const exec = (script, ...a) => run.app.exec(script, a);
const execAsync = (script, ...a) => run.app.execAsync(script, a);

try {
  // The project as the store keeps it, active at the next start (once the page has made its
  // database).
  await waitFor(
    () =>
      execAsync(`const done = arguments[0];
        indexedDB.databases().then((list) => done(list.some((d) => d.name === 'WrenHavenDB')));`),
    120000,
    'the page database',
  );
  await execAsync(
    `const [path, done] = arguments;
     const open = indexedDB.open('WrenHavenDB');
     open.onsuccess = () => {
       const db = open.result;
       const tx = db.transaction(['projects', 'globalSettings'], 'readwrite');
       tx.objectStore('projects').put({ id: path, name: 'big-project', sortOrder: 0, addedAt: new Date().toISOString() });
       tx.objectStore('globalSettings').put({ key: 'lastActiveProject', value: JSON.stringify(path) });
       tx.oncomplete = () => { db.close(); done(true); };
       tx.onerror = () => done(String(tx.error));
     };
     open.onerror = () => done(String(open.error));`,
    project,
  );
  await run.restart();
  // A loaded machine can take longer than the harness's 30 s for one timed step.
  await fetch(`${run.app.base}/timeouts`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ script: 600000 }),
  });
  await waitFor(
    () => exec(`return !!document.querySelector('.project-root-header.active');`),
    120000,
    'the restored project',
  );

  // Waits until `check` holds, then two frames, so what is timed ends with a painted frame.
  const PAINTED = `const painted = (check) => new Promise((resolve) => {
      const step = () => check() ? requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now()))) : setTimeout(step, 1);
      step();
    });
    const whole = () => document.querySelector('.project-tree-content[aria-busy="false"]') !== null;`;
  const settled = () =>
    waitFor(
      () => exec(`return !!document.querySelector('.project-tree-content[aria-busy="false"]');`),
      120000,
      'the whole tree',
    );

  const finds = [];
  const opens = [];
  const reloads = [];
  const openWholes = [];
  const reloadWholes = [];
  const reloadGaps = [];
  for (let i = 0; i < RUNS; i++) {
    finds.push(timeFind(project).ms);
    // Opening: the panel starts empty whenever it is shown, so each run shows it again.
    await exec(`document.querySelector('.activity-btn[title="对话管理"]').click();`);
    await sleep(300);
    await exec(`document.querySelector('.activity-btn[title="项目管理"]').click();`);
    await waitFor(
      () => exec(`return !!document.querySelector('.project-root-header');`),
      10000,
      'the panel',
    );
    await sleep(300);
    // Two figures each: the first rows painted, and the whole tree in and painted.
    const open = await execAsync(`${PAINTED}
        const done = arguments[0];
        const start = performance.now();
        document.querySelector('.project-root-header').click();
        painted(() => document.querySelectorAll('.project-tree-content .file-node').length > 0)
          .then((rows) => painted(whole).then((all) => done([rows - start, all - start])));`);
    opens.push(open[0]);
    openWholes.push(open[1]);
    await settled();
    // A reload after a change: a new top-level file, then the refresh button.
    const name = `aa-new-${i}.ts`;
    writeFileSync(join(project, name), '');
    const reload = await execAsync(
      `${PAINTED}
        const [name, done] = arguments;
        const start = performance.now();
        // the script thread's longest stall while the whole listing comes in
        let maxGap = 0;
        let last = start;
        let running = true;
        const channel = new MessageChannel();
        channel.port1.onmessage = () => {
          const now = performance.now();
          maxGap = Math.max(maxGap, now - last);
          last = now;
          if (running) setTimeout(() => channel.port2.postMessage(0), 0);
        };
        channel.port2.postMessage(0);
        document.querySelector('.project-root-action[title="刷新"]').click();
        painted(() => [...document.querySelectorAll('.file-name')].some((e) => e.textContent === name))
          .then((rows) => painted(whole).then((all) => {
            running = false;
            done([rows - start, all - start, maxGap]);
          }));`,
      name,
    );
    reloads.push(reload[0]);
    reloadWholes.push(reload[1]);
    reloadGaps.push(reload[2]);
    await settled();
  }

  // The refresh asks for one more reload 300 ms on, and the watcher's next poll sees the new
  // file: the poll is measured once those are over.
  await sleep(4000);
  await settled();

  // The poll: the explorer is shown and the project active, so the tree watcher polls every 3 s.
  // The bridge object is frozen, so the poll's own calls cannot be wrapped: its round trips are
  // timed by calling the same command beside it, once finding a change and once finding none.
  const poll = await execAsync(
    `
    const [seconds, project, done] = arguments;
    const invoke = window.__WRENHAVEN_INTERNALS__.invoke;
    let maxGap = 0;
    let last = performance.now();
    const channel = new MessageChannel();
    let running = true;
    channel.port1.onmessage = () => {
      const now = performance.now();
      maxGap = Math.max(maxGap, now - last);
      last = now;
      if (running) setTimeout(() => channel.port2.postMessage(0), 0);
    };
    channel.port2.postMessage(0);
    let maxPing = 0;
    const ping = async () => {
      while (running) {
        const start = performance.now();
        await invoke('path_exists', { path: '/' });
        maxPing = Math.max(maxPing, performance.now() - start);
        await new Promise((r) => setTimeout(r, 20));
      }
    };
    ping();
    const timed = async (since) => {
      const start = performance.now();
      const answer = await invoke('poll_directory_tree', { path: project, maxDepth: 3, since });
      return { ms: performance.now() - start, answer };
    };
    setTimeout(async () => {
      running = false;
      const changed = await timed(null);
      const unchanged = await timed(changed.answer.fingerprint);
      done({ maxGap, maxPing, changed: changed.ms, unchanged: unchanged.ms,
             paths: changed.answer.paths.length, same: unchanged.answer.paths === null });
    }, seconds * 1000);`,
    POLL_SECONDS,
    project,
  );

  // A change found by the poll: a file written from outside (and one removed) shows by the
  // watcher alone. Timed from the write until its row is painted; the heartbeat watches the
  // script thread until the tree is settled and one more second, so a reload that trails the
  // row counts too.
  await exec(`
    const state = { maxGap: 0, running: true, busy: false };
    window.__benchChange = state;
    let last = performance.now();
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      const now = performance.now();
      state.maxGap = Math.max(state.maxGap, now - last);
      last = now;
      if (state.running) setTimeout(() => channel.port2.postMessage(0), 0);
    };
    channel.port2.postMessage(0);
    state.observer = new MutationObserver(() => {
      if (document.querySelector('.project-tree-content[aria-busy="true"]')) state.busy = true;
    });
    state.observer.observe(document.body, { subtree: true, attributes: true, attributeFilter: ['aria-busy'] });
    state.start = performance.now();`);
  const watched = 'aa-watched.ts';
  writeFileSync(join(project, watched), '');
  rmSync(join(project, 'file-0.ts'));
  const change = await execAsync(
    `${PAINTED}
    const [name, done] = arguments;
    const state = window.__benchChange;
    painted(() => [...document.querySelectorAll('.file-name')].some((e) => e.textContent === name))
      .then((row) => painted(whole).then(() => setTimeout(() => {
        state.running = false;
        state.observer.disconnect();
        done({ row: row - state.start, maxGap: state.maxGap, busy: state.busy });
      }, 1000)));`,
    watched,
  );

  const polled = spawnSync('sh', ['-c', `find "$1" -maxdepth 4 | wc -l`, 'sh', project], {
    encoding: 'utf8',
  }).stdout.trim();
  const found = timeFind(project);
  console.log(
    `project: ${made} entries (find lists ${found.lines} lines, the poll's four levels ${polled})`,
  );
  console.log(`find P | wc -l             median ${ms(median(finds))} over ${RUNS}`);
  console.log(
    `open (rows painted)        median ${ms(median(opens))}  [${opens.map((x) => x.toFixed(0)).join(', ')}]  ${(median(opens) / median(finds)).toFixed(1)}× find`,
  );
  console.log(
    `reload after a change      median ${ms(median(reloads))}  [${reloads.map((x) => x.toFixed(0)).join(', ')}]`,
  );
  const list = (xs) => xs.map((x) => x.toFixed(0)).join(', ');
  console.log(
    `  the whole tree in: open median ${ms(median(openWholes))} [${list(openWholes)}], reload median ${ms(median(reloadWholes))} [${list(reloadWholes)}]`,
  );
  console.log(
    `  the script thread's longest stall during a whole reload: median ${ms(median(reloadGaps))} [${list(reloadGaps)}]`,
  );
  console.log(
    `poll over ${POLL_SECONDS} s (every 3 s, ${poll.paths} paths within its four levels):`,
  );
  console.log(`  longest stall of the page's script thread ${ms(poll.maxGap)}`);
  console.log(
    `  longest round trip of path_exists         ${ms(poll.maxPing)} (waits while the shell's loop is busy)`,
  );
  console.log(
    `  one poll's round trip: nothing changed ${ms(poll.unchanged)}${poll.same ? '' : ' (NOT unchanged)'}, a change found ${ms(poll.changed)}`,
  );
  console.log(
    `a change found by the poll: its row painted ${ms(change.row)} after the write (the poll runs every 3 s, then 300 ms of folding)`,
  );
  console.log(
    `  longest stall of the page's script thread until the tree settled + 1 s ${ms(change.maxGap)}; whole listing asked for: ${change.busy ? 'yes' : 'no'}`,
  );
} finally {
  await run.close();
  if (keep) console.log(`kept ${project}`);
}
if (!keep) rmSync(project, { recursive: true, force: true });
process.exit(0);
