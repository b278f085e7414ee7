import { makeHome } from '../../tests/e2e/fixture-env.mjs';
import { sleep, startApp, startDriver } from '../../tests/e2e/webdriver.mjs';
const home = makeHome('wh-wrap-');
const driver = await startDriver(home.env);
const app = await startApp(driver);
await sleep(3000);
const r = await app.execAsync(`const done = arguments[0];
(async () => {
  const I = window.__WRENHAVEN_INTERNALS__;
  const h = window.webkit.messageHandlers.wrenhaven;
  const real = h.postMessage;
  const reply = '{"ok":true,"value":true}';
  const out = {};
  let posted;
  h.postMessage = (m) => { posted = m; return Promise.resolve(reply); };
  for (let round = 0; round < 3; round++) {
    let t = performance.now();
    for (let i = 0; i < 200000; i++) await I.invoke('path_exists', { path: '/' });
    out['call' + round] = ((performance.now() - t) / 200000 * 1000).toFixed(2);
    t = performance.now();
    for (let i = 0; i < 200000; i++) await h.postMessage('{"cmd":"path_exists","side":true,"args":{"path":"/"}}').then(JSON.parse);
    out['text' + round] = ((performance.now() - t) / 200000 * 1000).toFixed(2);
    t = performance.now();
    for (let i = 0; i < 200000; i++) await h.postMessage('{"cmx":"path_exists","side":true,"args":{"path":"/"}}');
    out['echo' + round] = ((performance.now() - t) / 200000 * 1000).toFixed(2);
  }
  delete h.postMessage;
  out.posted = posted;
  done(out);
})();`);
console.log(JSON.stringify(r));
process.exit(0);
