// Exploration: types keys into a small file (or the large one with --mb N) with in-page scripts
// around them. PREP_JS runs before the keys, RESULT_JS's return value is printed after them.
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { appWindow, click } from '../../tests/e2e/harness.mjs';
import { sleep, waitFor } from '../../tests/e2e/webdriver.mjs';
import { openFileInApp } from '../../tests/e2e/editor-open.mjs';
import { keySender } from './key_sender.mjs';
import {
  EDITOR_CARET,
  launchWithEditor,
  numberArg,
  waitForBigSourceShown,
  waitForTokenized,
  writeBigSource,
} from './bench_window.mjs';

const keys = numberArg('keys', 30);
const sizeMb = numberArg('mb', 0);
const sender = keySender();
const run = await launchWithEditor('wh-explore-', {
  env: JSON.parse(process.env.KEY_ENV ?? '{}'),
});
try {
  let path;
  if (sizeMb > 0) path = writeBigSource(run, sizeMb);
  else {
    path = join(run.root, 'tiny.ts');
    const line = 'export function handler0(input: number): string { return String(input); }';
    writeFileSync(path, `// wrenhaven tiny\n${Array(40).fill(line).join('\n')}\n`);
  }
  await openFileInApp(run, path);
  if (sizeMb > 0) {
    await waitForBigSourceShown(run);
    await waitForTokenized(run);
  } else
    await waitFor(
      () =>
        run.app.exec(
          `return !!document.querySelector('.editor-content .lines-content .view-line');`,
        ),
      60000,
      'the file',
    );
  const at = await run.app
    .exec(`const r = document.querySelector('.editor-content .lines-content .view-lines').getBoundingClientRect();
    return { x: r.left + 200, y: r.top + 30 };`);
  click(at.x, at.y);
  const window = appWindow();
  execFileSync('xdotool', ['windowfocus', '--sync', window]);
  await sleep(500);
  const watch = await run.app.exec(EDITOR_CARET);
  await sender.press('x');
  await sleep(500);
  if (process.env.PREP_JS) await run.app.exec(process.env.PREP_JS);
  const shown = [];
  for (let i = 0; i < keys; i += 1) {
    if (process.env.TOGGLE_JS) await run.app.exec(process.env.TOGGLE_JS, [i]);
    const key = await sender.press('abcdefghij'[i % 10], window, watch);
    shown.push(key.shown - key.sent);
    await sleep(150);
  }
  await sleep(800);
  const s = shown.filter((x) => !Number.isNaN(x)).sort((a, b) => a - b);
  console.log(`shown median ${s[s.length >> 1]?.toFixed(1)} ms (n ${s.length})`);
  if (process.env.RESULT_JS)
    console.log(JSON.stringify(await run.app.exec(process.env.RESULT_JS), null, 1));
} finally {
  sender.close();
  await run.close();
}
