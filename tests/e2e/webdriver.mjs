// A small W3C WebDriver client for driving the real application through WebKitWebDriver.
import { spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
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
  const port = await freePort();
  const child = spawn('/usr/bin/WebKitWebDriver', [`--port=${port}`], {
    env: { ...process.env, WEBKIT_DISABLE_DMABUF_RENDERER: '1', ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let output = '';
  child.stdout.on('data', (d) => (output += d));
  child.stderr.on('data', (d) => (output += d));
  const base = `http://127.0.0.1:${port}`;
  await waitFor(async () => (await fetch(`${base}/status`)).ok, 10000, 'WebKitWebDriver');
  return {
    base,
    output: () => output,
    async stop() {
      if (child.exitCode !== null) return;
      child.kill('SIGTERM');
      await Promise.race([new Promise((r) => child.once('exit', r)), sleep(3000)]);
      if (child.exitCode === null) child.kill('SIGKILL');
    },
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
    // Under Xvfb the web view answers a screenshot only while it is still painting its first
    // frames; later requests may never be answered, so they are bounded.
    async screenshot(name) {
      const png = await Promise.race([
        request('GET', `${base}/screenshot`),
        sleep(20000).then(() => {
          throw new Error('screenshot timed out');
        }),
      ]);
      mkdirSync(artifactsDir, { recursive: true });
      const file = join(artifactsDir, `${name}.png`);
      writeFileSync(file, Buffer.from(png, 'base64'));
      return file;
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
