// A close request stops the back end the shell started and closes the terminal.
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { freePort, startApp, startDriver, waitFor } from './webdriver.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const fakeBackend = join(here, '..', 'fixtures', 'fake-backend.mjs');

const alive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

test('the close request ends the back end and the terminal before the window goes', async () => {
  const root = mkdtempSync(join(tmpdir(), 'wh-e2e-close-'));
  const bin = join(root, 'bin');
  mkdirSync(bin);
  // The launcher finds "wrenhaven" on PATH and runs it with "serve" and the port.
  writeFileSync(join(bin, 'wrenhaven'), `#!/bin/sh\nexec "${process.execPath}" "${fakeBackend}" "$@"\n`);
  chmodSync(join(bin, 'wrenhaven'), 0o755);
  const driver = await startDriver({
    XDG_DATA_HOME: join(root, 'data'),
    HOME: root,
    PATH: `${bin}:${process.env.PATH}`,
    SHELL: '/bin/sh',
  });
  try {
    const app = await startApp(driver);
    const port = await freePort();
    const started = await app.invoke('start_backend', { workspacePath: '', port });
    assert.equal(started.ok, true, JSON.stringify(started));
    const pid = started.value;
    assert.ok(pid > 0);
    await waitFor(async () => (await fetch(`http://127.0.0.1:${port}/version`)).ok, 10000, 'the back end');
    assert.deepEqual(await app.invoke('backend_status'), { ok: true, value: true });

    assert.deepEqual(await app.invoke('terminal_start', { rows: 24, cols: 80, cwd: root }), {
      ok: true,
      value: null,
    });
    const pidFile = join(root, 'shell.pid');
    await app.invoke('terminal_write', { data: `echo $$ > ${pidFile}\n` });
    await waitFor(() => existsSync(pidFile) && readFileSync(pidFile, 'utf8').trim(), 10000, 'the shell');
    const shellPid = Number(readFileSync(pidFile, 'utf8').trim());
    assert.ok(alive(shellPid));

    // The window may be gone before the driver hears back.
    await app
      .exec("setTimeout(() => window.__WRENHAVEN_INTERNALS__.invoke('plugin:window|close'), 0); return true;")
      .catch(() => undefined);
    await waitFor(() => !alive(pid), 10000, 'the back end to end');
    await waitFor(() => !alive(shellPid), 10000, 'the shell to end');
    await assert.rejects(fetch(`http://127.0.0.1:${port}/version`));
    await app.end();
  } finally {
    await driver.stop();
    rmSync(root, { recursive: true, force: true });
  }
});
