import { readdirSync, readFileSync } from 'node:fs';
import { makeHome } from '../../tests/e2e/fixture-env.mjs';
import { sleep, startApp, startDriver } from '../../tests/e2e/webdriver.mjs';
const home = makeHome('wh-cpu-');
const driver = await startDriver(home.env);
const app = await startApp(driver);
await sleep(4000);
const pids = {};
for (const n of readdirSync('/proc')) {
  if (!/^\d+$/.test(n)) continue;
  try {
    const comm = readFileSync(`/proc/${n}/comm`, 'utf8').trim();
    if (!readFileSync(`/proc/${n}/environ`, 'latin1').split('\0').includes(`HOME=${home.root}`)) continue;
    if (comm.startsWith('wrenhaven')) pids.window = n;
    if (comm.startsWith('WebKitWebProces')) pids.web = n;
  } catch {}
}
const cpu = (pid) => { const f = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' '); return (Number(f[11]) + Number(f[12])) * 10000; }; // us
const N = 5000;
const cases = {
  echo: `h.postMessage('{"cmx":"path_exists","side":true,"args":{"path":"/"}}')`,
  text: `h.postMessage('{"cmd":"path_exists","side":true,"args":{"path":"/"}}').then(JSON.parse)`,
  call: `I.invoke('path_exists', { path: '/' })`,
};
const out = {};
for (let round = 0; round < 2; round++)
  for (const [name, expr] of Object.entries(cases)) {
    const w0 = cpu(pids.window), b0 = cpu(pids.web);
    const ms = await app.execAsync(`const done = arguments[0]; const I = window.__WRENHAVEN_INTERNALS__; const h = window.webkit.messageHandlers.wrenhaven;
      (async () => { const t = performance.now(); for (let i = 0; i < ${N}; i++) await ${expr}; done(performance.now() - t); })();`);
    const w = (cpu(pids.window) - w0) / N, b = (cpu(pids.web) - b0) / N;
    (out[name] ??= []).push(`wall ${(ms * 1000 / N).toFixed(0)} window ${w.toFixed(0)} web ${b.toFixed(0)}`);
  }
for (const [k, v] of Object.entries(out)) console.log(k, v.join(' | '));
process.exit(0);
