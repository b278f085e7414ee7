// A small W3C WebDriver client for driving the real application through WebKitWebDriver.
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, readFileSync, readdirSync } from 'node:fs';
import { createServer } from 'node:net';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const appBinary = process.env.WH_APP_BINARY ?? join(here, '..', '..', 'build', 'wrenhaven-desktop');
export const artifactsDir = join(here, 'artifacts');

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The driver starts in a session of its own; the application and everything it starts (the back
// end in its own process group included) stay in that session, so the session is what is ended
// when a test ends, and at the latest when this process exits. Nothing is left holding the
// test's pipes.
const sessions = new Set();
function sessionMembers(sid) {
  const pids = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      if (Number(fields[3]) === sid && fields[0] !== 'Z') pids.push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  return pids;
}
function signalSession(sid, signal) {
  for (const pid of sessionMembers(sid)) {
    try {
      process.kill(pid, signal);
    } catch {
      // gone meanwhile
    }
  }
}
// A TERM first, so the application can stop what it started, then a KILL for whatever is left.
async function endSession(sid) {
  signalSession(sid, 'SIGTERM');
  const deadline = Date.now() + 3000;
  while (sessionMembers(sid).length > 0 && Date.now() < deadline) await sleep(50);
  signalSession(sid, 'SIGKILL');
  sessions.delete(sid);
}
let xvfbChild;
process.on('exit', () => {
  const pause = new Int32Array(new SharedArrayBuffer(4));
  for (const sid of sessions) {
    signalSession(sid, 'SIGTERM');
    const deadline = Date.now() + 3000;
    while (sessionMembers(sid).length > 0 && Date.now() < deadline) Atomics.wait(pause, 0, 0, 50);
    signalSession(sid, 'SIGKILL');
  }
  xvfbChild?.kill('SIGKILL');
});
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.once(signal, () => process.exit(128 + (signal === 'SIGINT' ? 2 : 15)));
}

// Without a DISPLAY (ctest), one virtual display for this test file. Xvfb picks a free number
// itself, so tests running side by side never race for one.
let xvfb;
export async function ensureDisplay() {
  if (process.env.DISPLAY) return process.env.DISPLAY;
  if (!xvfb) {
    xvfb = new Promise((resolve, reject) => {
      const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x800x24', '-nolisten', 'tcp'], {
        stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
      });
      xvfbChild = child;
      let number = '';
      let errors = '';
      child.stderr.on('data', (d) => (errors += d));
      child.stdio[3].on('data', (d) => {
        number += d;
        if (!number.includes('\n')) return;
        // Up and answering: it must not keep the test process alive.
        child.unref();
        child.stdio[3].destroy();
        child.stderr.destroy();
        resolve(`:${number.trim()}`);
      });
      child.once('exit', (code) => reject(new Error(`Xvfb exited (${code}): ${errors}`)));
    });
  }
  process.env.DISPLAY = await xvfb;
  return process.env.DISPLAY;
}

// The whole X display as a PNG in tests/e2e/artifacts/<name>.png (the web view's own screenshot
// waits for a frame an idle page under Xvfb never paints).
export function shot(name) {
  mkdirSync(artifactsDir, { recursive: true });
  const file = join(artifactsDir, `${name}.png`);
  execFileSync('import', ['-window', 'root', file], { timeout: 20000, stdio: 'ignore' });
  return file;
}

async function waitFor(check, timeoutMs, what) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try {
      const value = await check();
      if (value) return value;
    } catch {
      // not yet
    }
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

// Starts WebKitWebDriver with the environment the application should see.
export async function startDriver(env = {}) {
  await ensureDisplay();
  const port = await freePort();
  const child = spawn('/usr/bin/WebKitWebDriver', [`--port=${port}`], {
    env: { ...process.env, WEBKIT_DISABLE_DMABUF_RENDERER: '1', ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
    detached: true,
  });
  sessions.add(child.pid);
  // A test that forgets to stop the driver must still let this process end (and clean up).
  child.unref();
  child.stdout.unref();
  child.stderr.unref();
  let output = '';
  child.stdout.on('data', (d) => (output += d));
  child.stderr.on('data', (d) => (output += d));
  const base = `http://127.0.0.1:${port}`;
  await waitFor(async () => (await fetch(`${base}/status`)).ok, 10000, 'WebKitWebDriver');
  return {
    base,
    output: () => output,
    // Ends the driver's whole session: the application and what it started go with it.
    stop: () => endSession(child.pid),
  };
}

async function request(method, url, body) {
  const response = await fetch(url, {
    method,
    headers: { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = await response.json();
  if (!response.ok) throw new Error(`${method} ${url}: ${JSON.stringify(json.value)}`);
  return json.value;
}

// One session with the application: the binary started by the driver with --automation.
export async function startApp(driver, args = ['--automation']) {
  const value = await request('POST', `${driver.base}/session`, {
    capabilities: {
      alwaysMatch: { 'webkitgtk:browserOptions': { binary: appBinary, args } },
    },
  });
  const base = `${driver.base}/session/${value.sessionId}`;
  const session = {
    base,
    exec: (script, args = []) => request('POST', `${base}/execute/sync`, { script, args }),
    execAsync: (script, args = []) => request('POST', `${base}/execute/async`, { script, args }),
    // The page's promise, settled: {ok: true, value} or {ok: false, error}.
    invoke: (cmd, args = {}) =>
      request('POST', `${base}/execute/async`, {
        script: `const [cmd, args, done] = arguments;
          window.__WRENHAVEN_INTERNALS__.invoke(cmd, args).then(
            (value) => done({ ok: true, value }), (error) => done({ ok: false, error }));`,
        args: [cmd, args],
      }),
    async screenshot(name) {
      return shot(name);
    },
    async end() {
      try {
        await request('DELETE', base);
      } catch {
        // the application may already have closed its window
      }
    },
  };
  await request('POST', `${base}/timeouts`, { script: 30000 });
  await waitFor(
    () => session.exec('return !!window.__WRENHAVEN_INTERNALS__ && document.readyState === "complete";'),
    30000,
    'the page and its bridge',
  );
  return session;
}

export { sleep, waitFor };
