// A close request stops the back end the shell started and closes the terminal.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { makeHome } from './fixture-env.mjs';
import { startApp, startDriver, waitFor } from './webdriver.mjs';

const alive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

test('the close request ends the back end and the terminal before the window goes', async () => {
  const home = makeHome('wh-e2e-close-');
  const root = home.root;
  const driver = await startDriver(home.env);
  try {
    const app = await startApp(driver);
    // The page starts the back end on its port at load; asking again reuses that child.
    const port = 4808;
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
    home.remove();
  }
});
