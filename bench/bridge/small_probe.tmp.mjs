// ad hoc: the small call split into its parts, blocks interleaved
import { makeHome } from '../../tests/e2e/fixture-env.mjs';
import { sleep, startApp, startDriver } from '../../tests/e2e/webdriver.mjs';
const home = makeHome('wh-small-');
const driver = await startDriver(home.env);
const app = await startApp(driver);
await sleep(4000);
const calls = Number(process.env.CALLS || 500), blocks = Number(process.env.BLOCKS || 20);
const spent = await app.execAsync(
  `const [calls, blocks, done] = arguments;
  (async () => {
    const I = window.__WRENHAVEN_INTERNALS__;
    const h = window.webkit.messageHandlers.wrenhaven;
    const cmd = 'path_exists', args = { path: '/' };
    const E = '{"cmx":"path_exists","side":true,"args":{"path":"/"}}';
    const cases = {
      echo: () => h.postMessage(E),
      echoB: () => h.postMessage(E),
      call: () => I.invoke('path_exists', { path: '/' }),
      text: () => h.postMessage('{"cmd":"path_exists","side":true,"args":{"path":"/"}}').then(JSON.parse),
    };
    const names = Object.keys(cases);
    const spent = Object.fromEntries(names.map((n) => [n, []]));
    for (let b = -1; b < blocks; b++)
      for (let k = 0; k < names.length; k++) {
        const name = names[(b + 1 + k) % names.length];
        const t = performance.now();
        for (let i = 0; i < calls; i++) await cases[name]();
        if (b >= 0) spent[name].push(((performance.now() - t) / calls) * 1000);
      }
    done(spent);
  })();`,
  [calls, blocks],
);
const median = (v) => { const s = [...v].sort((a, b) => a - b); const q = s.length >> 2; const mid = s.slice(q, s.length - q); return mid.reduce((a, b) => a + b, 0) / mid.length; };
const e = median(spent.echo);
console.log(Object.entries(spent).map(([n, v]) => `${n} ${median(v).toFixed(0)} us (${(median(v) / e).toFixed(2)})`).join('  '));
process.exit(0);
