// The real window: embedded page files, the bridge, the grant and the content policy.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { readFileSync, readdirSync } from 'node:fs';
import { createServer } from 'node:http';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { makeHome } from './fixture-env.mjs';
import { appBinary, freePort, startApp, startDriver, waitFor } from './webdriver.mjs';

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

describe('the window and its page', () => {
  let driver;
  let app;
  let home;
  let server;
  let port;
  const seen = [];

  before(async () => {
    home = makeHome('wh-e2e-page-');
    port = await freePort();
    server = createServer((req, res) => {
      seen.push(`${req.method} ${req.url}`);
      res.writeHead(200, { 'Access-Control-Allow-Origin': '*', 'Content-Type': 'text/javascript' });
      res.end(req.url === '/evil.js' ? 'window.__evil = true;' : 'ok');
    });
    server.on('upgrade', (req, socket) => {
      seen.push(`UPGRADE ${req.url}`);
      socket.destroy();
    });
    // Both loopback families: "localhost" may resolve to either.
    await new Promise((r) => server.listen(port, '127.0.0.1', r));
    driver = await startDriver(home.env);
    app = await startApp(driver);
  });

  after(async () => {
    await app?.end();
    await driver?.stop();
    server?.close();
    home?.remove();
  });

  test('loads the embedded index and shows the page', async () => {
    // React renders in a task of its own after the document has loaded.
    await waitFor(
      () => app.exec(`return !!document.getElementById('root').firstChild;`),
      30000,
      'the UI to mount',
    );
    const info = await app.exec(`return {
      href: location.href, lang: document.documentElement.lang, title: document.title,
      root: !!document.getElementById('root').firstChild, secure: window.isSecureContext,
      crypto: !!(window.crypto && crypto.subtle) }`);
    assert.equal(info.lang, 'zh-CN');
    assert.equal(info.title, 'WrenHaven Desktop');
    assert.ok(info.root, 'the UI is mounted');
    assert.ok(info.secure, 'the page is a secure context');
    assert.ok(info.crypto, 'Web Crypto is there');
    const file = await app.screenshot('window');
    assert.ok(readFileSync(file).length > 1000);
  });

  test('"/" serves the index and the logo is byte-identical', async () => {
    const index = await app.execAsync(`const done = arguments[0];
      fetch('/').then((r) => r.text()).then(done, (e) => done('failed: ' + e));`);
    assert.match(index, /<div id="root"><\/div>/);
    const pageDir = join(dirname(appBinary), 'page', 'assets');
    const logo = readdirSync(pageDir).find((f) => /^logo-.*\.png$/.test(f));
    const served = await app.execAsync(`const done = arguments[0];
      fetch('/assets/${logo}').then((r) => r.arrayBuffer()).then((b) => {
        const bytes = new Uint8Array(b); let s = '';
        for (let i = 0; i < bytes.length; i++) s += String.fromCharCode(bytes[i]);
        done(btoa(s)); });`);
    assert.equal(sha256(Buffer.from(served, 'base64')), sha256(readFileSync(join(pageDir, logo))));
    const missing = await app.execAsync(`const done = arguments[0];
      fetch('/no/such/file.js').then((r) => done(r.status), () => done('failed'));`);
    assert.equal(missing, 404);
  });

  test('commands round-trip and bad requests are rejected with their texts', async () => {
    assert.deepEqual(await app.invoke('write_app_log', { message: 'from e2e  ' }), {
      ok: true,
      value: null,
    });
    const log = await app.invoke('read_desktop_log');
    assert.ok(log.ok);
    assert.match(
      log.value,
      /^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] \[wrenhaven\] Desktop app starting\.\.\.$/m,
    );
    assert.match(log.value, /\] \[frontend\] from e2e  $/m);

    assert.deepEqual(await app.invoke('Read_desktop_log'), {
      ok: false,
      error: 'command Read_desktop_log not found',
    });
    const bad = await app.invoke('write_app_log', { message: 5 });
    assert.equal(bad.ok, false);
    assert.match(bad.error, /`message`/);
    assert.match(bad.error, /`write_app_log`/);
  });

  test('the grant: refused operations, the opener scope, no folder watch', async () => {
    const title = await app.invoke('plugin:window|set_title', { label: 'main', value: 'x' });
    assert.deepEqual(title, { ok: false, error: 'plugin:window|set_title not allowed' });
    const create = await app.invoke('plugin:webview|create_webview_window', { options: {} });
    assert.equal(create.ok, false);
    assert.match(create.error, /not allowed/);
    const file = await app.invoke('plugin:opener|open_url', { url: 'file:///etc/passwd' });
    assert.deepEqual(file, { ok: false, error: 'Not allowed to open url file:///etc/passwd' });
    for (const url of ['https://example.invalid/', 'mailto:a@example.invalid', 'tel:123']) {
      const answer = await app.invoke('plugin:opener|open_url', { url });
      // Without a desktop there may be no handler, but the scope admits the address.
      if (!answer.ok) assert.doesNotMatch(String(answer.error), /Not allowed/, url);
    }
    assert.deepEqual(await app.invoke('plugin:fs|watch', { paths: ['/tmp'], options: {} }), {
      ok: false,
      error: 'command plugin:fs|watch not found',
    });
    assert.deepEqual(await app.invoke('plugin:app|version'), { ok: true, value: '0.1.0' });
  });

  test('the content policy: localhost by name passes, the numeric address and foreign scripts do not', async () => {
    await app.execAsync(
      `const [port, done] = arguments;
      const tries = [
        fetch('http://localhost:' + port + '/by-name').catch(() => null),
        fetch('http://127.0.0.1:' + port + '/by-number').catch(() => null),
      ];
      for (const host of ['localhost', '127.0.0.1']) {
        try { new WebSocket('ws://' + host + ':' + port + '/ws-' + host); } catch (e) {}
      }
      const s = document.createElement('script');
      s.src = 'http://localhost:' + port + '/evil.js';
      document.head.appendChild(s);
      Promise.all(tries).then(() => setTimeout(done, 1000));`,
      [port],
    );
    await waitFor(() => seen.includes('UPGRADE /ws-localhost'), 5000, 'the WebSocket by name');
    assert.ok(seen.includes('GET /by-name'), seen.join(', '));
    assert.ok(!seen.includes('GET /by-number'), seen.join(', '));
    assert.ok(!seen.includes('UPGRADE /ws-127.0.0.1'), seen.join(', '));
    assert.ok(!seen.includes('GET /evil.js'), seen.join(', '));
    assert.equal(await app.exec('return window.__evil === true;'), false);
  });

  test('navigation away from the page origin is refused', async () => {
    await app.exec(`location.href = 'http://localhost:${port}/elsewhere';`);
    await new Promise((r) => setTimeout(r, 500));
    assert.match(await app.exec('return location.href;'), /^wrenhaven:\/\/localhost\//);
    assert.ok(!seen.includes('GET /elsewhere'));
  });
});

describe('website data', () => {
  test('IndexedDB and localStorage survive a restart', async () => {
    const home = makeHome('wh-e2e-data-');
    const driver = await startDriver(home.env);
    try {
      let app = await startApp(driver);
      await app.execAsync(`const done = arguments[0];
        localStorage.setItem('wh-e2e', 'kept');
        const open = indexedDB.open('wh-e2e', 1);
        open.onupgradeneeded = () => open.result.createObjectStore('s');
        open.onsuccess = () => {
          const tx = open.result.transaction('s', 'readwrite');
          tx.objectStore('s').put('value', 'key');
          tx.oncomplete = () => { open.result.close(); done(true); };
        };`);
      await app.end();
      app = await startApp(driver);
      const stored = await app.execAsync(`const done = arguments[0];
        const open = indexedDB.open('wh-e2e', 1);
        open.onsuccess = () => {
          const get = open.result.transaction('s').objectStore('s').get('key');
          get.onsuccess = () => done({ idb: get.result, ls: localStorage.getItem('wh-e2e') });
        };
        open.onerror = () => done({ error: String(open.error) });`);
      assert.deepEqual(stored, { idb: 'value', ls: 'kept' });
      await app.end();
    } finally {
      await driver.stop();
      home.remove();
    }
  });
});
