import { readdirSync, readFileSync } from 'node:fs';
import { spawn } from 'node:child_process';
import { makeHome } from '../../tests/e2e/fixture-env.mjs';
import { sleep, startApp, startDriver } from '../../tests/e2e/webdriver.mjs';
const home = makeHome('wh-perf-');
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
const expr = process.env.EXPR === 'call' ? `I.invoke('path_exists', { path: '/' })` : `h.postMessage('{"cmx":"path_exists","side":true,"args":{"path":"/"}}')`;
const perf = spawn('perf', ['record', '-F', '4000', '-g', '-o', `/tmp/bridge-ab/perf-${process.env.WHO}-${process.env.EXPR}.data`, '-p', pids[process.env.WHO]], { stdio: 'ignore' });
await sleep(500);
await app.execAsync(`const done = arguments[0]; const I = window.__WRENHAVEN_INTERNALS__; const h = window.webkit.messageHandlers.wrenhaven;
  (async () => { for (let i = 0; i < 10000; i++) await ${expr}; done(1); })();`);
perf.kill('SIGINT');
await new Promise((r) => perf.on('exit', r));
process.exit(0);
