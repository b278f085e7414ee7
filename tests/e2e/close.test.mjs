// A close request stops the back end the shell started and closes the terminal; with unsaved
// edits it asks first, however the close was asked for.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { clickLineEnd, modelText, openInEditor, tabText, waitForMark } from './editor-edit.mjs';
import { appWindow, click, key, launch, pointOnSelector, shot, type } from './harness.mjs';
import { makeHome } from './fixture-env.mjs';
import { sleep, startApp, startDriver, waitFor } from './webdriver.mjs';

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
    await waitFor(
      async () => (await fetch(`http://127.0.0.1:${port}/version`)).ok,
      10000,
      'the back end',
    );
    assert.deepEqual(await app.invoke('backend_status'), { ok: true, value: true });

    assert.deepEqual(await app.invoke('terminal_start', { rows: 24, cols: 80, cwd: root }), {
      ok: true,
      value: null,
    });
    const pidFile = join(root, 'shell.pid');
    await app.invoke('terminal_write', { data: `echo $$ > ${pidFile}\n` });
    await waitFor(
      () => existsSync(pidFile) && readFileSync(pidFile, 'utf8').trim(),
      10000,
      'the shell',
    );
    const shellPid = Number(readFileSync(pidFile, 'utf8').trim());
    assert.ok(alive(shellPid));

    // The window may be gone before the driver hears back.
    await app
      .exec(
        "setTimeout(() => window.__WRENHAVEN_INTERNALS__.invoke('plugin:window|close'), 0); return true;",
      )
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

describe('closing the window with unsaved edits', () => {
  // The page answers a close request within this bound, or the window closes without asking.
  const ANSWER_BOUND_MS = 5000;
  const wmDelete = join(dirname(fileURLToPath(import.meta.url)), 'wm-delete.py');
  let run;
  let pid;

  before(async () => {
    run = await launch({ prefix: 'wh-e2e-close-edits-' });
  });
  after(async () => {
    await run?.close();
  });

  const dialogs = () =>
    run.app.exec(`return document.querySelectorAll('.unsaved-edits-dialog').length;`);
  const asked = () => waitFor(async () => (await dialogs()) === 1, 10000, 'the question');
  const choose = async (label) => {
    const button = await pointOnSelector(run.app, '.unsaved-edits-dialog button', { text: label });
    click(button.x, button.y);
  };
  const closeButton = async () => {
    const button = await pointOnSelector(run.app, '.window-btn.close');
    click(button.x, button.y);
  };
  // The window manager's close: a delete request to the window.
  const windowManagerClose = () =>
    execFileSync('/usr/bin/python3', [wmDelete, appWindow()], { timeout: 10000 });
  const ended = () => waitFor(() => !alive(pid), 20000, 'the application to end');

  // A fresh application with the file open and one character typed at the end of line 1.
  async function typedInto(path) {
    if (pid !== undefined) await run.restart();
    await openInEditor(run, path);
    pid = Number(execFileSync('xdotool', ['getwindowpid', appWindow()], { encoding: 'utf8' }));
    await clickLineEnd(run.app, 1);
    type('X');
    await waitForMark(run.app);
  }

  test('✕ asks; 取消 keeps the window and the edit; outside closes ask and never pass the question; 不保存 closes', async () => {
    const path = join(run.root, 'notes.txt');
    writeFileSync(path, 'one\ntwo\n');
    await typedInto(path);

    await closeButton();
    await asked();
    shot('close-unsaved-asks');
    await choose('取消');
    await waitFor(async () => (await dialogs()) === 0, 5000, 'the answer');
    await sleep(ANSWER_BOUND_MS + 1000);
    assert.ok(alive(pid));
    assert.match(await tabText(run.app), /notes\.txt●/);
    assert.equal(await modelText(run.app, path), 'oneX\ntwo\n');

    windowManagerClose();
    await asked();
    // asked again while the question is shown, and waiting past the bound, the question stays
    process.kill(pid, 'SIGTERM');
    windowManagerClose();
    await sleep(ANSWER_BOUND_MS + 1000);
    assert.ok(alive(pid));
    assert.equal(await dialogs(), 1);

    await choose('不保存');
    await ended();
    assert.equal(readFileSync(path, 'utf8'), 'one\ntwo\n');
  });

  test('after a termination signal, 保存 writes the file, then the window closes', async () => {
    const path = join(run.root, 'signal.txt');
    writeFileSync(path, 'a\nb\n');
    await typedInto(path);
    process.kill(pid, 'SIGTERM');
    await asked();
    await choose('全部保存');
    await ended();
    assert.equal(readFileSync(path, 'utf8'), 'aX\nb\n');
  });

  test('a save that fails in the question keeps the window open and shows why', async () => {
    const folder = join(run.root, 'gone');
    mkdirSync(folder, { recursive: true });
    const path = join(folder, 'draft.txt');
    writeFileSync(path, 'draft\n');
    await typedInto(path);
    rmSync(folder, { recursive: true });

    await closeButton();
    await asked();
    await choose('全部保存');
    const toast = await waitFor(
      () => run.app.exec(`return document.querySelector('.toast-message')?.textContent;`),
      10000,
      'the error',
    );
    shot('close-save-failed');
    assert.match(toast, /draft\.txt.*写入文件失败/);
    assert.equal(await dialogs(), 0);
    assert.ok(alive(pid));
    assert.match(await tabText(run.app), /draft\.txt●/);

    // ending the automation session is the test driver, not a user: no question
    await run.restart();
    await ended();
    pid = undefined;
  });

  test('a close during a save waits for it, and asks nothing once it has written the file', async () => {
    // large enough for the save to be under way when the close comes
    const path = join(run.root, 'large.txt');
    const line = 'a short line of text\n';
    writeFileSync(path, line.repeat(400000));
    await typedInto(path);
    key('ctrl+s');
    windowManagerClose();
    await ended();
    const written = readFileSync(path, 'utf8');
    const typed = line.replace('\n', 'X\n') + line.repeat(399999);
    assert.ok(
      written === typed,
      `the file as typed (${written.length} characters, ${written.slice(0, 30)})`,
    );
  });

  test('a page that does not answer does not keep the window', async () => {
    const path = join(run.root, 'frozen.txt');
    writeFileSync(path, 'frozen\n');
    await typedInto(path);
    // busy for two minutes, starting once this call has returned
    const freeze = 'const end = Date.now() + 120000; while (Date.now() < end);';
    await run.app.exec(`setTimeout(() => { ${freeze} }, 100); return true;`);
    await sleep(500);
    const asking = Date.now();
    windowManagerClose();
    await ended();
    const took = Date.now() - asking;
    assert.ok(took >= ANSWER_BOUND_MS - 500, `closed after ${took} ms, not before the bound`);
  });
});
