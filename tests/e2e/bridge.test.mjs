// The bridge in the real window: answers arrive in the order the native side wrote them, large
// answers and requests arrive whole, and bad calls, a crashed web process or a navigation away
// never leave the window broken.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launch } from './harness.mjs';
import { sleep, waitFor } from './webdriver.mjs';

let run;
let app;
let home;

before(async () => {
  run = await launch({ prefix: 'wh-e2e-bridge-' });
  app = run.app;
  home = run.home;
});

after(async () => {
  await run?.close();
});

// Runs the script's promise in the page; its value, or {thrown} with the rejection.
const inPage = (body, args = []) =>
  app.execAsync(
    `const done = arguments[arguments.length - 1];
    const I = window.__WRENHAVEN_INTERNALS__;
    (async () => { ${body} })().then(done, (e) => done({ thrown: e }));`,
    args,
  );

const keysOf = `function keysOf(nodes, out = new Set()) {
  for (const n of nodes) { out.add(Object.keys(n).join()); if (n.children) keysOf(n.children, out); }
  return [...out];
}`;

test('records arrive in their field order: workspace info, a tree, the git log', async () => {
  const work = join(home.root, 'order');
  for (const dir of ['src/中文', 'docs']) mkdirSync(join(work, dir), { recursive: true });
  for (const file of ['src/中文/a.ts', 'src/b.ts', 'docs/README.md', 'z.txt']) writeFileSync(join(work, file), 'x');
  // A tree large enough to travel the large-answer road.
  const big = join(work, 'big');
  mkdirSync(big);
  for (let i = 0; i < 3000; i++) writeFileSync(join(big, `file_${i}.txt`), '');
  const git = (...args) => execFileSync('git', args, { cwd: work, env: { ...process.env, ...home.env } });
  git('init', '-q');
  git('-c', 'user.name=测试', '-c', 'user.email=t@example.com', 'commit', '-q', '--allow-empty', '-m', '第一个');
  git('-c', 'user.name=测试', '-c', 'user.email=t@example.com', 'commit', '-q', '--allow-empty', '-m', 'second');

  const seen = await inPage(
    `${keysOf}
    const [work] = arguments;
    const infos = [];
    for (const p of [work, work + '/src', '/', work + '/src/中文']) infos.push(Object.keys(await I.invoke('get_workspace_info', { path: p })).join());
    const tree = await I.invoke('list_directory_tree', { path: work, maxDepth: 10 });
    const log = await I.invoke('git_log', { cwd: work, count: 5 });
    return { infos, tree: keysOf(tree), count: tree.length, log: log.map((c) => Object.keys(c).join()), message: log[1].message };`,
    [work],
  );
  assert.deepEqual(seen.infos, Array(4).fill('path,name'));
  assert.deepEqual(seen.tree, ['name,path,is_dir,children']);
  assert.equal(seen.count, 5);
  assert.deepEqual(seen.log, ['hash,short_hash,author,date,message', 'hash,short_hash,author,date,message']);
  assert.equal(seen.message, '第一个');
});

test('large answers and requests arrive whole, byte for byte', async () => {
  const dir = join(home.root, 'large');
  mkdirSync(dir);
  const binary = randomBytes(3 * 1024 * 1024 + 1);
  writeFileSync(join(dir, 'blob.bin'), binary);
  // Each remainder of three, inline and through the side channel, and an empty file.
  const sizes = [0, 2, 48 * 1024, 3 * 1024 * 1024, 3 * 1024 * 1024 + 2];
  const blobs = sizes.map((size) => randomBytes(size));
  blobs.forEach((blob, i) => writeFileSync(join(dir, `blob-${i}.bin`), blob));
  const line = '第一行 "quoted" \\ back\ttab é 😀\r\n';
  // Above 8 MiB: the web process advises huge pages while it makes the string. A byte order
  // mark first, which is the file's own text and must not be dropped on the way.
  const text = '\uFEFF' + line.repeat(Math.ceil((9 * 1024 * 1024) / Buffer.byteLength(line)));
  writeFileSync(join(dir, 'text.txt'), text);
  // A tree large enough to travel beside its envelope, named beyond ASCII and the first plane.
  const names = Array.from({ length: 800 }, (_, i) => `文件_${i}_😀é "q".txt`).sort();
  mkdirSync(join(dir, 'tree'));
  for (const name of names) writeFileSync(join(dir, 'tree', name), '');

  const got = await inPage(
    `const [dir] = arguments;
    const b64 = await I.invoke('read_file_binary', { path: dir + '/blob.bin' });
    const blobs = [];
    for (let i = 0; i < ${sizes.length}; i++) blobs.push(await I.invoke('read_file_binary', { path: dir + '/blob-' + i + '.bin' }));
    const text = await I.invoke('read_file', { path: dir + '/text.txt' });
    await I.invoke('write_file', { path: dir + '/copy.txt', content: text + '末尾' });
    const small = await I.invoke('read_file', { path: dir + '/missing.txt' }).catch((e) => ({ rejected: e }));
    const noBytes = await I.invoke('read_file_binary', { path: dir + '/missing.bin' }).catch((e) => ({ rejected: e }));
    const large = await I.invoke('write_file', { path: dir + '/no/such/folder.txt', content: text }).catch((e) => ({ rejected: e }));
    const tree = await I.invoke('list_directory_tree', { path: dir + '/tree', maxDepth: 1 });
    return { tree: tree.map((n) => n.name).sort(), treeSize: JSON.stringify(tree).length, b64, blobs, textLength: text.length, same: text === (await I.invoke('read_file', { path: dir + '/copy.txt' })).slice(0, -2), small, noBytes, large };`,
    [dir],
  );
  assert.deepEqual(got.tree, names);
  assert.ok(got.treeSize >= 64 * 1024, 'the tree is a large answer');
  assert.equal(got.b64, binary.toString('base64'));
  got.blobs.forEach((b, i) => assert.ok(b === blobs[i].toString('base64'), `the Base64 of ${sizes[i]} bytes`));
  assert.equal(got.textLength, text.length);
  assert.equal(got.same, true);
  assert.equal(readFileSync(join(dir, 'copy.txt'), 'utf8'), text + '末尾');
  assert.equal(typeof got.small.rejected, 'string', 'a rejection carries the error text itself');
  assert.match(got.small.rejected, /^读取文件失败: /);
  assert.equal(got.noBytes.rejected, got.small.rejected, 'the bytes of a missing file: the same error');
  assert.match(got.large.rejected, /^写入文件失败: /, 'a large request rejects the same way');
});

test('large answers and requests take the web process side channel', async () => {
  const file = join(home.root, 'side.txt');
  writeFileSync(file, '侧'.repeat(100 * 1024));
  const got = await inPage(
    `const [file] = arguments;
    const post = (m) => window.webkit.messageHandlers.wrenhaven.postMessage(m).then(JSON.parse);
    return {
      side: I.sideChannel,
      global: '__WRENHAVEN_SIDE__' in window,
      pushed: await post({ cmd: 'read_file', args: JSON.stringify({ path: file }), side: true }),
      gone: await post({ cmd: 'path_exists', staged: 'f'.repeat(32) }),
      goneText: await post({ cmd: 'write_file', args: '{"path":"/tmp/x"}', strings: { content: 'f'.repeat(32) } }),
    };`,
    [file],
  );
  assert.equal(got.side, true, 'the bridge found the side channel');
  assert.equal(got.global, false, 'and took it away from the page');
  assert.match(got.pushed.pushed, /^[0-9a-f]{32}$/);
  assert.equal(got.pushed.text, true);
  assert.deepEqual(got.gone, {
    ok: false,
    error: 'invalid args for command `path_exists`: the staged arguments are gone',
  });
  assert.deepEqual(got.goneText, {
    ok: false,
    error: 'invalid args for command `write_file`: the staged texts are gone',
  });
});

test('small calls go through the side channel and settle as script messages would', async () => {
  const dir = join(home.root, 'small-calls');
  mkdirSync(dir, { recursive: true });
  writeFileSync(join(dir, '说明.md'), '');
  const got = await inPage(
    `const [dir] = arguments;
    const handler = window.webkit.messageHandlers.wrenhaven;
    let posted = 0;
    handler.postMessage = function (m) { posted++; return Object.getPrototypeOf(handler).postMessage.call(handler, m); };
    const settled = (p) => p.then((v) => ({ value: v }), (e) => ({ error: e }));
    try {
      const out = {
        exists: await settled(I.invoke('path_exists', { path: dir })),
        info: await settled(I.invoke('get_workspace_info', { path: dir })),
        listing: await settled(I.invoke('list_directory', { path: dir })),
        unknown: await settled(I.invoke('no_such_command', {})),
        missing: await settled(I.invoke('read_file', { path: dir + '/无.txt' })),
        surrogate: await settled(I.invoke('path_exists', { path: '/\ud800' })),
        plugin: await settled(I.invoke('plugin:app|name', {})),
      };
      const many = await Promise.all(Array.from({ length: 50 }, (_, i) => I.invoke('path_exists', { path: i % 2 ? dir : dir + '/x' })));
      out.many = many.every((v, i) => v === (i % 2 === 1));
      out.infoKeys = Object.keys(out.info.value).join();
      out.posted = posted;
      return out;
    } finally {
      delete handler.postMessage;
    }`,
    [dir],
  );
  assert.equal(got.posted, 0, 'no small call took the script message');
  assert.deepEqual(got.exists, { value: true });
  assert.equal(got.infoKeys, 'path,name', 'members in the order the native side wrote them');
  assert.equal(got.listing.value[0].name, '说明.md');
  assert.deepEqual(got.unknown, { error: 'command no_such_command not found' });
  assert.equal(typeof got.missing.error, 'string');
  assert.match(got.surrogate.error, /^invalid bridge message: /, 'a lone surrogate is refused clearly');
  assert.equal(typeof got.plugin.value, 'string');
  assert.equal(got.many, true, 'overlapping calls each get their own answer');
});

test('arguments the bridge cannot carry are rejected at once, naming the command and key', async () => {
  const got = await inPage(`
    const deep = (n) => { let o = 1; for (let i = 0; i < n; i++) o = { a: o }; return o; };
    const cyclic = { name: 'x' }; cyclic.self = cyclic;
    const calls = {
      deep: I.invoke('path_exists', { path: '/', extra: deep(30000) }),
      deeper: I.invoke('path_exists', { path: '/', extra: deep(100000) }),
      cyclic: I.invoke('path_exists', { path: '/', extra: cyclic }),
      fn: I.invoke('path_exists', { path: '/', extra: [1, () => 2] }),
      big: I.invoke('path_exists', { path: '/', n: 10n }),
    };
    const out = {};
    for (const [k, p] of Object.entries(calls)) out[k] = await Promise.race([
      p.then((v) => ({ resolved: v }), (e) => e),
      new Promise((r) => setTimeout(() => r('unsettled'), 5000)),
    ]);
    out.after = await I.invoke('path_exists', { path: '/' });
    return out;`);
  assert.equal(got.deep, 'invalid args `extra` for command `path_exists`: nested deeper than 1000 levels');
  assert.equal(got.deeper, got.deep);
  assert.equal(got.cyclic, 'invalid args `extra` for command `path_exists`: a cyclic structure cannot be sent');
  assert.equal(got.fn, 'invalid args `extra` for command `path_exists`: a function cannot be sent');
  assert.equal(got.big, 'invalid args `n` for command `path_exists`: a BigInt cannot be sent');
  assert.equal(got.after, true);
});

test('a malformed message posted by hand is rejected and the application lives on', async () => {
  const got = await inPage(`
    const post = (m) => window.webkit.messageHandlers.wrenhaven.postMessage(m).then(JSON.parse);
    return {
      bytes: await post({ cmd: 'path_exists', bytes: 'yes', args: { path: '/' } }),
      cmd: await post({ cmd: 5 }),
      args: await post({ cmd: 'path_exists', args: '{"path":' }),
      text: await post('{"cmd":"path_exists","args":{"path":"/"}}'),
      textCmd: await post('{"cmd":5}'),
      textBroken: await post('{"cmd":'),
      after: await I.invoke('path_exists', { path: '/' }),
    };`);
  assert.deepEqual(got.bytes, { ok: false, error: 'invalid bridge message: `bytes` must be a boolean' });
  assert.deepEqual(got.cmd, { ok: false, error: 'invalid bridge message: `cmd` must be a string' });
  assert.equal(got.args.ok, false);
  assert.match(got.args.error, /^invalid args for command `path_exists`: /);
  assert.deepEqual(got.text, { ok: true, value: true }, 'a call as one JSON text');
  assert.deepEqual(got.textCmd, { ok: false, error: 'invalid bridge message: `cmd` must be a string' });
  assert.match(got.textBroken.error, /^invalid bridge message: /);
  assert.equal(got.after, true);
});

test('the window never leaves the page, not even for about:blank', async () => {
  await app.exec(`location.href = 'about:blank';`);
  await sleep(1500);
  const where = await app.exec(`return [location.href, !!window.__WRENHAVEN_INTERNALS__, document.body.childElementCount > 0];`);
  assert.deepEqual(where, ['wrenhaven://localhost/', true, true]);
});

// The window process of this run, and its web process.
function pids() {
  const mine = (pid) => {
    try {
      return readFileSync(`/proc/${pid}/environ`, 'latin1').split('\0').includes(`HOME=${home.root}`);
    } catch {
      return false;
    }
  };
  const all = readdirSync('/proc').filter((n) => /^\d+$/.test(n));
  const comm = (pid) => {
    try {
      return readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
    } catch {
      return '';
    }
  };
  const parent = (pid) => {
    try {
      return readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ')[1];
    } catch {
      return '';
    }
  };
  const window = all.find((p) => comm(p).startsWith('wrenhaven') && mine(p));
  const web = all.filter((p) => comm(p).startsWith('WebKitWebProces') && parent(p) === window);
  return { window, web };
}

// WebKitWebDriver ends its session when the page crashes, so the window's own log shows the rest:
// the crash, then the reloaded page calling the bridge again (it starts the back end).
test('a crashed web process is logged and the page loaded again', async () => {
  const before = pids();
  assert.ok(before.window && before.web.length > 0, 'found the window and its web process');
  for (const pid of before.web) process.kill(Number(pid), 'SIGKILL');
  const crash = '[wrenhaven] Web process crashed; reloading the page';
  const after = await waitFor(
    () => {
      const log = run.driver.output();
      const at = log.indexOf(crash);
      return at >= 0 && /\[wrenhaven\] (Found wrenhaven command|Backend|Starting)/.test(log.slice(at)) && log.slice(at);
    },
    30000,
    'the reloaded page to call the bridge',
  );
  assert.ok(after);
  const now = pids();
  assert.equal(now.window, before.window, 'the same window lives on');
  assert.ok(now.web.length > 0 && now.web.every((p) => !before.web.includes(p)), 'with a new web process');
});
