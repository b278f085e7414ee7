// What the editor benchmarks share: the real window with its editor shown and warmed up, a large
// source file in its home, and the wait for that file's first lines on screen.
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { appWindow, launch } from '../../tests/e2e/harness.mjs';
import { waitFor } from '../../tests/e2e/webdriver.mjs';
import { openFileInApp, showEditor } from '../../tests/e2e/editor-open.mjs';
import { bigSource } from './big_source.mjs';

// `whileWarm(run)` runs while the small warm-up file is still shown.
export async function launchWithEditor(prefix, { whileWarm } = {}) {
  const run = await launch({ prefix });
  try {
    // A large read on a busy machine outlasts the tests' script time-out.
    await fetch(`${run.app.base}/timeouts`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ script: 600000 }),
    });
    // The whole virtual screen: in the starting window beside the chat the editor is a column a
    // few words wide, and wrapping multiplies every line.
    execFileSync('xdotool', ['windowsize', '--sync', appWindow(), '1280', '800']);
    await showEditor(run.app);
    // The editor's own files and workers load with the first file; that is not part of opening
    // one.
    const warm = join(run.root, 'warm.ts');
    writeFileSync(warm, 'export {};\n');
    await openFileInApp(run, warm);
    await waitFor(
      () =>
        run.app.exec(
          `return !!document.querySelector('.editor-content .lines-content .view-line');`,
        ),
      60000,
      'the editor',
    );
    if (whileWarm) await whileWarm(run);
    await run.app.exec(`document.querySelector('.editor-tab.active .tab-close').click();`);
    return run;
  } catch (error) {
    await run.close();
    throw error;
  }
}

export function writeBigSource(run, sizeMb) {
  const path = join(run.root, 'big.ts');
  const text = bigSource(sizeMb * 1024 * 1024);
  writeFileSync(path, text);
  console.log(
    `file: ${(Buffer.byteLength(text) / 1048576).toFixed(1)} MB, ${text.split('\n').length - 1} lines`,
  );
  return path;
}

export function waitForBigSourceShown(run) {
  return waitFor(
    () =>
      run.app.exec(
        `return [...document.querySelectorAll('.editor-content .view-line')].some((l) => l.textContent.includes('wrenhaven'));`,
      ),
    600000,
    'the open',
  );
}
