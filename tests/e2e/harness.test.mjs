// The shared helpers themselves: an isolated home, real pointer and keyboard input into the page
// (Chinese text included) and a capture of the X display.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { click, key, launch, shot, type } from './harness.mjs';

test('launch, click and type at window coordinates, capture the display', async () => {
  const run = await launch({ prefix: 'wh-e2e-harness-' });
  try {
    assert.deepEqual(await run.app.invoke('plugin:path|home_dir'), { ok: true, value: run.root });
    await run.app.exec(`const input = document.createElement('input');
      input.id = 'wh-e2e-input';
      Object.assign(input.style, { position: 'fixed', left: '40px', top: '40px', width: '200px', height: '30px', zIndex: 99999 });
      document.body.appendChild(input);`);
    click(60, 55);
    type('ok 中文');
    key('BackSpace');
    assert.equal(
      await run.app.exec(`return document.getElementById('wh-e2e-input').value;`),
      'ok 中',
    );
    const png = readFileSync(shot('harness'));
    assert.equal(png.subarray(1, 4).toString(), 'PNG');
    assert.equal(png.readUInt32BE(16), 1280);
  } finally {
    await run.close();
  }
});
