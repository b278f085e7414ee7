// The back end going away in the middle of an answer and coming back, as the user sees it: the
// error shows within seconds, the partial answer stays (also after reopening the conversation),
// and the status bar follows both ways.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import {
  clickOn,
  connected,
  loading,
  script,
  selectSession,
  sendText,
  shownMessages,
  storedMessages,
} from './chat-helpers.mjs';
import { launch, shot } from './harness.mjs';
import { waitFor } from './webdriver.mjs';

const LOST = '请求失败: 与后端的连接已断开，回答未完成';
const status = (app) =>
  app.exec(`const item = document.querySelector('.status-connection');
    return { status: item.dataset.status, text: item.textContent.trim() };`);

let run;

before(async () => {
  run = await launch({ prefix: 'wh-e2e-loss-' });
  await connected(run.app);
});

after(async () => {
  await run?.close();
});

test('a back end that dies mid-answer: the error within seconds, the partial answer kept', async () => {
  const { app } = run;
  await script({
    frames: [
      { type: 'THINK', text: '构思' },
      { type: 'TEXT', text: '写到一半' },
      { delayMs: 60000 },
      { type: 'TEXT', text: '不该出现' },
      { type: 'done' },
      '[DONE]',
    ],
  });
  await sendText(app, '写一首长诗');
  await waitFor(
    async () => (await shownMessages(app)).at(-1)?.text === '写到一半',
    20000,
    'the partial answer',
  );
  assert.ok(await loading(app));

  // The shell ends the back end's process, as a crash would.
  const gone = Date.now();
  assert.deepEqual(await app.invoke('stop_backend'), { ok: true, value: null });
  await waitFor(
    async () => (await shownMessages(app)).at(-1)?.role === 'error',
    5000,
    'the error bubble',
  );
  const errorAfter = Date.now() - gone;
  assert.equal(await loading(app), false);
  assert.deepEqual(
    (await shownMessages(app)).slice(-3).map((m) => [m.role, m.text]),
    [
      ['user', '写一首长诗'],
      ['assistant', '写到一半'],
      ['error', LOST],
    ],
  );
  await waitFor(async () => (await status(app)).status === 'disconnected', 5000, '连接失败');
  const statusAfter = Date.now() - gone;
  assert.equal((await status(app)).text, '连接失败');
  shot('chat-backend-lost');

  const stored = await storedMessages(app);
  assert.deepEqual(
    stored.messages.map((m) => m.role),
    ['USER', 'ASSISTANT', 'ERROR'],
  );
  assert.deepEqual(stored.messages[1].contents.items, [
    { type: 'THINK', text: '构思' },
    { type: 'TEXT', text: '写到一半' },
  ]);

  // Another conversation, then this one again: it reads the same.
  await clickOn(app, '.chat-add-btn');
  await waitFor(async () => (await shownMessages(app)).length === 0, 10000, 'an empty chat');
  await selectSession(app, '写一首长诗');
  await waitFor(async () => (await shownMessages(app)).length === 3, 10000, 'the stored messages');
  const reopened = await shownMessages(app);
  assert.deepEqual(
    reopened.map((m) => [m.role, m.text, m.think]),
    [
      ['user', '写一首长诗', false],
      ['assistant', '写到一半', true],
      ['error', LOST, false],
    ],
  );

  // It comes back: the status bar says so within seconds.
  const back = Date.now();
  const started = await app.invoke('start_backend', { workspacePath: '', port: 4808 });
  assert.equal(started.ok, true, JSON.stringify(started));
  await waitFor(async () => (await status(app)).status === 'connected', 10000, '已连接');
  const connectedAfter = Date.now() - back;
  assert.equal((await status(app)).text, '已连接');
  console.log(
    `error after ${errorAfter} ms, 连接失败 after ${statusAfter} ms, 已连接 after ${connectedAfter} ms`,
  );
});
