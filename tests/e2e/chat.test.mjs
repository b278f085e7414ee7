// A conversation in the real window against the stand-in back end: streaming into one assistant
// message, storing it, the stored id on the wire, stop, error frames and hostile answers.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import {
  chatSockets,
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

const FIRST = '你好，请读一下说明文件';

const setTheme = (app, theme) =>
  app.exec(`document.documentElement.dataset.theme = arguments[0];`, [theme]);

describe('a conversation', () => {
  let run;

  before(async () => {
    run = await launch({ prefix: 'wh-e2e-chat-' });
    await connected(run.app);
  });

  after(async () => {
    await run?.close();
  });

  test('the first message streams reasoning, a tool call and the answer into one stored message', async () => {
    const { app } = run;
    await sendText(app, FIRST);
    await waitFor(
      async () => !(await loading(app)) && (await shownMessages(app)).length === 2,
      20000,
      'the answer',
    );
    const [user, answer] = await shownMessages(app);
    assert.deepEqual(user, { role: 'user', think: false, tools: [], text: FIRST, metadata: null });
    assert.equal(answer.role, 'assistant');
    assert.ok(answer.think, 'a reasoning block');
    assert.deepEqual(answer.tools, ['read_file(path: "README.md")']);
    assert.equal(answer.text, '收到: ' + FIRST);
    assert.match(answer.metadata, /Token:\s*42/);
    assert.match(answer.metadata, /耗时:\s*7ms/);
    // A tool call that named its tool without text still opens and reports "执行完成".
    await clickOn(app, '.action-block-header');
    await waitFor(
      () => app.exec(`return document.querySelector('.action-block-result')?.textContent;`),
      5000,
      'the result',
    );
    assert.equal(
      await app.exec(`return document.querySelector('.action-block-result').textContent;`),
      '执行完成',
    );
    assert.equal(
      await app.exec(`return document.querySelector('.chat-title h2').textContent;`),
      '你好，请读一下说明文件',
    );

    // Everything under the one stored id, on the wire and in the store.
    const sockets = await chatSockets();
    assert.equal(sockets.length, 1);
    assert.equal(sockets[0].query.sessionId, '1');
    assert.equal(sockets[0].received[0].input, FIRST);
    assert.equal('sessionId' in sockets[0].received[0], false);
    const stored = await storedMessages(app);
    assert.deepEqual(
      stored.conversations.map((c) => [c.id, c.title, c.workspacePath]),
      [[1, FIRST, '__unlinked__']],
    );
    assert.deepEqual(
      stored.messages.map((m) => [m.conversationId, m.role]),
      [
        ['1', 'USER'],
        ['1', 'ASSISTANT'],
      ],
    );

    await setTheme(app, 'dark');
    shot('chat-answer-dark');
    await setTheme(app, 'light');
    shot('chat-answer-light');
    await setTheme(app, 'dark');
  });

  test('is the same after a restart, and its next request goes under the stored id', async () => {
    const before = await shownMessages(run.app);
    const app = await run.restart();
    await connected(app);
    await selectSession(app, FIRST);
    await waitFor(
      async () => (await shownMessages(app)).length === 2,
      20000,
      'the stored messages',
    );
    assert.deepEqual(await shownMessages(app), before);

    await sendText(app, '第二个问题');
    await waitFor(
      async () => !(await loading(app)) && (await shownMessages(app)).length === 4,
      20000,
      'the second answer',
    );
    // The restarted application started a fresh stand-in: its one chat came under "1".
    const sockets = await chatSockets();
    assert.deepEqual(
      sockets.map((s) => s.query.sessionId),
      ['1'],
    );
    const stored = await storedMessages(app);
    assert.equal(stored.conversations.length, 1);
    assert.deepEqual([...new Set(stored.messages.map((m) => m.conversationId))], ['1']);
  });

  test('stop keeps the partial answer on screen and out of the store', async () => {
    const { app } = run;
    await script({
      frames: [
        { type: 'TEXT', text: '写到一半' },
        { delayMs: 20000 },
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
    await clickOn(app, '.stop-button');
    await waitFor(async () => !(await loading(app)), 5000, 'loading to end');
    const shown = await shownMessages(app);
    assert.deepEqual(
      shown.slice(-2).map((m) => [m.role, m.text]),
      [
        ['user', '写一首长诗'],
        ['assistant', '写到一半'],
      ],
    );
    const stored = await storedMessages(app);
    assert.deepEqual(
      stored.messages.slice(-1).map((m) => m.role),
      ['USER'],
    );
    const socket = (await chatSockets()).at(-1);
    await waitFor(async () => (await chatSockets()).at(-1).closedAt, 5000, 'the socket to close');
    assert.ok(socket);
  });

  test('an error frame shows its text and is not stored', async () => {
    const { app } = run;
    await script({ frames: null, ws: 'error' });
    await sendText(app, '这次会出错');
    await waitFor(
      async () => (await shownMessages(app)).at(-1)?.role === 'error',
      20000,
      'the error',
    );
    assert.equal((await shownMessages(app)).at(-1).text, '模型调用失败');
    assert.equal(await loading(app), false);
    const stored = await storedMessages(app);
    assert.deepEqual(
      stored.messages.slice(-1).map((m) => m.role),
      ['USER'],
    );
    await script({ ws: null });
  });

  test('an answer with markup and a relative link runs no script and leaves the page where it is', async () => {
    const { app } = run;
    await app.exec(`window.__stay = 'here'; window.__pwned = false;`);
    await script({
      frames: [
        {
          type: 'TEXT',
          text: '看图 <img src=x onerror="window.__pwned = true"> 和链接 [a](/) 以及 `<div></div>`',
        },
        { type: 'done' },
        '[DONE]',
      ],
    });
    await sendText(app, '给我一张图');
    await waitFor(
      async () => !(await loading(app)) && (await shownMessages(app)).at(-1)?.role === 'assistant',
      20000,
      'the answer',
    );
    const html = await app.exec(
      `const items = document.querySelectorAll('.message.assistant .text-item'); return items[items.length - 1].innerHTML;`,
    );
    assert.equal(html.includes('<img'), false, html);
    assert.match((await shownMessages(app)).at(-1).text, /<img src=x onerror=/);
    assert.match(html, /&lt;div&gt;&lt;\/div&gt;/);
    await clickOn(app, '.message.assistant .text-item a');
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.deepEqual(await app.exec(`return [window.__stay, window.__pwned, location.pathname];`), [
      'here',
      false,
      '/',
    ]);
    await script({ frames: null });
  });
});
