// Provider keys are sealed with a non-extractable AES-GCM key kept in IndexedDB: the key must
// survive a restart of the application in the real web view.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { makeHome } from './fixture-env.mjs';
import { startApp, startDriver } from './webdriver.mjs';

const openDb = `function openDb() {
  return new Promise((resolve, reject) => {
    const open = indexedDB.open('wh-e2e-keys', 1);
    open.onupgradeneeded = () => open.result.createObjectStore('keys');
    open.onsuccess = () => resolve(open.result);
    open.onerror = () => reject(open.error);
  });
}
function request(r) { return new Promise((res, rej) => { r.onsuccess = () => res(r.result); r.onerror = () => rej(r.error); }); }`;

test('a non-extractable CryptoKey stored in IndexedDB decrypts after a restart', async () => {
  const home = makeHome('wh-e2e-key-');
  const driver = await startDriver(home.env);
  try {
    let app = await startApp(driver);
    const sealed = await app.execAsync(`const done = arguments[0];
      ${openDb}
      (async () => {
        const key = await crypto.subtle.generateKey({ name: 'AES-GCM', length: 256 }, false, ['encrypt', 'decrypt']);
        const iv = crypto.getRandomValues(new Uint8Array(12));
        const data = await crypto.subtle.encrypt({ name: 'AES-GCM', iv }, key, new TextEncoder().encode('sk-secret'));
        const db = await openDb();
        const tx = db.transaction('keys', 'readwrite');
        tx.objectStore('keys').put({ key, iv, data: new Uint8Array(data) }, 'k');
        await new Promise((r) => (tx.oncomplete = r));
        db.close();
        let exported = 'refused';
        try { await crypto.subtle.exportKey('raw', key); exported = 'exported'; } catch {}
        return exported;
      })().then(done, (e) => done('failed: ' + e));`);
    assert.equal(sealed, 'refused', 'the key bytes never leave the web view');
    await app.end();

    app = await startApp(driver);
    const opened = await app.execAsync(`const done = arguments[0];
      ${openDb}
      (async () => {
        const db = await openDb();
        const row = await request(db.transaction('keys').objectStore('keys').get('k'));
        const plain = await crypto.subtle.decrypt({ name: 'AES-GCM', iv: row.iv }, row.key, row.data);
        return new TextDecoder().decode(plain);
      })().then(done, (e) => done('failed: ' + e));`);
    assert.equal(opened, 'sk-secret');
    await app.end();
  } finally {
    await driver.stop();
    home.remove();
  }
});
