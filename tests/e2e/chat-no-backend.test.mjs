// A user without the agent back end learns why chat fails: the shell's start failure shows on
// the status bar's connection item and with the failed message.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { sendText, shownMessages } from './chat-helpers.mjs';
import { launch, move, pointOnSelector, shot } from './harness.mjs';
import { sleep, waitFor } from './webdriver.mjs';

const MISSING = '未找到 wrenhaven 命令或 wrenhaven-cli.jar，请先安装 CLI';

test('without a back end the start failure is shown where the user looks', async () => {
  // nothing named wrenhaven on PATH, nothing in the profile's .wrenhaven/bin
  const run = await launch({ prefix: 'wh-e2e-nobackend-', env: { PATH: process.env.PATH } });
  try {
    const { app } = run;
    await waitFor(
      () =>
        app.exec(
          `return document.querySelector('.status-connection')?.dataset.status === 'disconnected';`,
        ),
      30000,
      '连接失败',
    );
    assert.equal(
      await app.exec(`return document.querySelector('.status-connection').title;`),
      '后端连接失败: ' + MISSING,
    );

    await sendText(app, '你好');
    await waitFor(
      async () => (await shownMessages(app)).at(-1)?.role === 'error',
      20000,
      'the error bubble',
    );
    assert.equal(
      (await shownMessages(app)).at(-1).text,
      '请求失败: WebSocket connection failed\n后端未能启动: ' + MISSING,
    );
    const { x, y } = await pointOnSelector(app, '.status-connection');
    move(x, y);
    await sleep(1500);
    shot('chat-no-backend');
  } finally {
    await run.close();
  }
});
