// Saving from the editor in the real window: the bytes the user did not touch stay as they were
// on disk, and a save that fails says so and keeps the edit.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { clickLineEnd, modelText, openInEditor, tabText, waitForMark } from './editor-edit.mjs';
import { key, launch, shot, type } from './harness.mjs';
import { sleep, waitFor } from './webdriver.mjs';

let run;

before(async () => {
  run = await launch({ prefix: 'wh-e2e-editor-save-' });
});

after(async () => {
  await run?.close();
});

test('a file with a byte-order mark and mixed line endings comes back as it was, apart from the typed character', async () => {
  const path = join(run.root, 'mixed.txt');
  const BOM = '\uFEFF';
  writeFileSync(path, `${BOM}first\r\nsecond\nthird\r\nfourth\n`);
  await openInEditor(run, path);
  await clickLineEnd(run.app, 2);
  type('X');
  await waitForMark(run.app);
  await waitFor(
    async () => (await modelText(run.app, path))?.includes('secondX'),
    5000,
    'the typed character',
  );
  key('ctrl+s');
  const expected = Buffer.from(`${BOM}first\r\nsecondX\nthird\r\nfourth\n`);
  let seen;
  await waitFor(
    () => (seen = readFileSync(path)).equals(expected),
    10000,
    'the file on disk',
  ).catch((error) => assert.fail(`${error.message}: ${JSON.stringify(seen.toString())}`));
  await waitFor(async () => !(await tabText(run.app)).includes('●'), 5000, 'the mark to clear');
});

test('a save that fails shows the error and keeps the edit and the mark', async () => {
  const folder = join(run.root, 'gone');
  mkdirSync(folder, { recursive: true });
  const path = join(folder, 'note.txt');
  writeFileSync(path, 'note\n');
  await openInEditor(run, path);
  await clickLineEnd(run.app, 1);
  type('!');
  await waitForMark(run.app);
  rmSync(folder, { recursive: true });

  key('ctrl+s');
  const toast = await waitFor(
    () => run.app.exec(`return document.querySelector('.toast-message')?.textContent;`),
    10000,
    'the error',
  );
  shot('editor-save-failed');
  assert.match(toast, /note\.txt/);
  assert.match(toast, /写入文件失败: No such file or directory/);
  await sleep(500);
  assert.match(await tabText(run.app), /note\.txt●/);
  assert.equal(await modelText(run.app, path), 'note!\n');
});
