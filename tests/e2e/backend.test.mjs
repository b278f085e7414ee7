// The page starts the back end through the shell, reaches "connected" and imports the user's
// global chat model's remote models, registering each with the back end.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { makeHome } from './fixture-env.mjs';
import { appBinary, startApp, startDriver, waitFor } from './webdriver.mjs';

const chatModelYaml = 'wrenhaven:\n  chatModel:\n    apiUrl: https://models.example/v1\n    apiKey: sk-e2e\n    model: glm-4.7\n';
const backendLog = async () => (await fetch('http://127.0.0.1:4808/__log')).json();

test('the page starts the back end, connects and registers the imported models', async () => {
  const home = makeHome('wh-e2e-backend-', { chatModelYaml });
  // The page's back end always listens on 4808: nothing may be there already.
  await assert.rejects(fetch('http://127.0.0.1:4808/version'), 'port 4808 is free');
  const driver = await startDriver(home.env);
  try {
    let app = await startApp(driver);
    await waitFor(
      () => app.exec(`return document.querySelector('[data-status]')?.dataset.status === 'connected';`),
      60000,
      'the status "connected"',
    );
    const adds = () =>
      backendLog().then((log) => log.filter((e) => e.kind === 'http' && e.path === '/chat/models/add'));
    await waitFor(async () => (await adds()).length === 2, 20000, 'two registrations');
    const log = await backendLog();
    const fetchIndex = log.findIndex((e) => e.kind === 'http' && e.path === '/chat/models/fetch');
    assert.ok(fetchIndex >= 0);
    assert.deepEqual(log[fetchIndex].query, {
      apiUrl: 'https://models.example/v1',
      apiKey: 'sk-e2e',
      provider: 'openai',
    });
    const registered = await adds();
    assert.deepEqual(
      registered.map((e) => e.body),
      ['glm-4.7', 'a/b'].map((id) => ({
        name: id,
        apiUrl: 'https://models.example/v1',
        apiKey: 'sk-e2e',
        model: id,
        provider: 'openai',
        timeout: 'PT120S',
      })),
    );
    assert.ok(log.findIndex((e) => e.kind === 'http' && e.path === '/chat/models/add') > fetchIndex);

    const desktopLog = readFileSync(join(dirname(appBinary), 'desktop.log'), 'utf8');
    const lines = [
      '[frontend] Starting backend on port 4808',
      '[frontend] backendService.start called, workspacePath=, port=4808',
      '[frontend] startBackend returned PID=',
      '[frontend] backend ready on port 4808',
    ].map((line) => desktopLog.indexOf(line));
    assert.ok(lines.every((at, i) => at >= 0 && (i === 0 || at > lines[i - 1])), desktopLog);

    // After a restart the imported providers are stored; nothing is registered twice.
    // They are saved only after their registrations: wait for the rows before closing.
    const storedProviders = () =>
      app.execAsync(`const done = arguments[0];
        const open = indexedDB.open('WrenHavenDB');
        open.onerror = () => done(-1);
        open.onsuccess = () => {
          const db = open.result;
          if (!db.objectStoreNames.contains('providers')) { db.close(); return done(0); }
          const count = db.transaction('providers').objectStore('providers').count();
          count.onsuccess = () => { db.close(); done(count.result); };
          count.onerror = () => { db.close(); done(-1); };
        };`);
    await waitFor(async () => (await storedProviders()) === 2, 20000, 'two stored providers');
    await app.end();
    await waitFor(async () => {
      try {
        await fetch('http://127.0.0.1:4808/__log');
        return false;
      } catch {
        return true;
      }
    }, 10000, 'the back end to stop with the window');
    app = await startApp(driver);
    await waitFor(
      () => app.exec(`return document.querySelector('[data-status]')?.dataset.status === 'connected';`),
      60000,
      'the status "connected" again',
    );
    await waitFor(async () => (await backendLog()).some((e) => e.path === '/chat/models/fetch'), 20000, 'the second import');
    await new Promise((r) => setTimeout(r, 1000));
    assert.equal((await adds()).length, 0);
    // the stored providers are back: the status bar names the active one's model
    assert.equal(await app.exec('return document.querySelector(".status-model")?.textContent;'), 'glm-4.7');
    await app.end();
  } finally {
    await driver.stop();
    home.remove();
  }
});
