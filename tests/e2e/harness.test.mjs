// The shared helpers themselves: an isolated home, real pointer and keyboard input into the page
// (Chinese text included) and a capture of the X display.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';
import { clickIn, key, launch, move, pointOnSelector, shot, type } from './harness.mjs';

test('launch, click and type at window coordinates, capture the display', async () => {
  const run = await launch({ prefix: 'wh-e2e-harness-' });
  try {
    assert.deepEqual(await run.app.invoke('plugin:path|home_dir'), { ok: true, value: run.root });
    await run.app.exec(`const input = document.createElement('input');
      input.id = 'wh-e2e-input';
      Object.assign(input.style, { position: 'fixed', left: '40px', top: '40px', width: '200px', height: '30px', zIndex: 99999 });
      document.body.appendChild(input);`);
    await clickIn(run.app, 60, 55);
    type('ok 中文');
    key('BackSpace');
    assert.equal(
      await run.app.exec(`return document.getElementById('wh-e2e-input').value;`),
      'ok 中',
    );
    const png = readFileSync(shot('harness'));
    assert.equal(png.subarray(1, 4).toString(), 'PNG');
    assert.equal(png.readUInt32BE(16), 1280);

    // A button shown only under the pointer has no point to press until the pointer is there.
    await run.app.exec(`const row = document.createElement('div');
      row.id = 'wh-e2e-row';
      row.innerHTML = '<style>#wh-e2e-row button { display: none } #wh-e2e-row:hover button { display: block }</style><button>x</button>';
      Object.assign(row.style, { position: 'fixed', left: '300px', top: '40px', width: '200px', height: '30px', zIndex: 99999, background: '#888' });
      document.body.appendChild(row);`);
    const hidden = pointOnSelector(run.app, '#wh-e2e-row button', { timeout: 1500 });
    await assert.rejects(hidden, /nothing drawn where a press would land on #wh-e2e-row button/);
    move(400, 55);
    const shown = await pointOnSelector(run.app, '#wh-e2e-row button');
    assert.ok(
      shown.x > 300 && shown.x < 500 && shown.y > 40 && shown.y < 70,
      JSON.stringify(shown),
    );
    // nor while something else covers it
    await run.app.exec(`const cover = document.createElement('div');
      Object.assign(cover.style, { position: 'fixed', left: '0', top: '0', width: '100%', height: '100%', zIndex: 100000 });
      cover.id = 'wh-e2e-cover';
      document.body.appendChild(cover);`);
    await assert.rejects(pointOnSelector(run.app, '#wh-e2e-input', { timeout: 1500 }));
  } finally {
    await run.close();
  }
});
