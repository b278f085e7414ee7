// Conversations of a project in the real window: "@" and "#" choices reach the request, a
// download replaces the local history, a delete lasts beyond a restart.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  chatSockets,
  clickOn,
  connected,
  loading,
  selectSession,
  sendText,
  shownMessages,
  storedMessages,
} from './chat-helpers.mjs';
import { key, launch, shot, type } from './harness.mjs';
import { waitFor } from './webdriver.mjs';

// Stores a project and makes it the one to reopen, as opening it from the explorer does.
function rememberProject(app, folder, name) {
  return app.execAsync(
    `const [folder, name, done] = arguments;
     const open = indexedDB.open('WrenHavenDB');
     open.onsuccess = () => {
       const db = open.result;
       const write = db.transaction(['projects', 'globalSettings'], 'readwrite');
       write.objectStore('projects').put({ id: folder, name, sortOrder: 0, addedAt: new Date().toISOString() });
       write.objectStore('globalSettings').put({ key: 'lastActiveProject', value: JSON.stringify(folder) });
       write.oncomplete = () => { db.close(); done(true); };
       write.onerror = () => done(String(write.error));
     };
     open.onerror = () => done(String(open.error));`,
    [folder, name],
  );
}

// A click on the active activity hides the sidebar, so only an inactive one is clicked.
const showSessions = (app) =>
  app.exec(
    `if (!document.querySelector('.sessions-panel')) document.querySelector('.activity-btn[title="对话管理"]')?.click();`,
  );

const composerValue = (app) =>
  app.exec(`return document.querySelector('textarea.message-input').value;`);

describe('conversations of a project', () => {
  let run;
  let folder;

  before(async () => {
    run = await launch({ prefix: 'wh-e2e-chat-sessions-' });
    folder = join(run.root, 'work', '我的项目');
    mkdirSync(join(folder, 'docs'), { recursive: true });
    writeFileSync(join(folder, 'docs', '说明.md'), '# 说明\n项目的说明文字\n');
    await connected(run.app);
    shot('chat-empty');
    // Wait for the page's own database to exist before writing into it.
    await waitFor(() => storedMessages(run.app).then((s) => !s.error), 20000, 'the database');
    assert.equal(await rememberProject(run.app, folder, '我的项目'), true);
    const app = await run.restart();
    await connected(app);
    // With a project open the composer offers no start-work menu.
    await waitFor(
      () =>
        app.exec(
          `return !!document.querySelector('.message-input') && !document.querySelector('.start-work-panel');`,
        ),
      20000,
      'the project to open',
    );
  });

  after(async () => {
    await run?.close();
  });

  test('"@" agent and "#" file reach the request', async () => {
    const { app } = run;
    await clickOn(app, 'textarea.message-input');
    type('@架');
    await waitFor(
      () => app.exec(`return !!document.querySelector('.autocomplete-item');`),
      10000,
      'the agent list',
    );
    key('Return');
    await waitFor(async () => (await composerValue(app)) === '@架构师 ', 5000, 'the agent applied');
    type('#说明');
    await waitFor(
      () =>
        app.exec(
          `return [...document.querySelectorAll('.autocomplete-item')].some((i) => i.textContent.includes('说明.md'));`,
        ),
      20000,
      'the file list',
    );
    key('Return');
    await waitFor(
      () =>
        app.exec(
          `return !!document.querySelector('.attachment-preview')?.textContent.includes('说明.md');`,
        ),
      10000,
      'the attachment',
    );
    type('请看看这个文件');
    key('Return');
    await waitFor(async () => (await chatSockets()).length === 1, 20000, 'the request');
    await waitFor(async () => !(await loading(app)), 20000, 'the answer');
    const [socket] = await chatSockets();
    const request = socket.received[0];
    assert.equal(request.agent, 'architect');
    assert.equal(request.cwd, folder);
    assert.equal(socket.query['X-Session-Cwd'], folder);
    assert.match(
      request.input,
      /^--- 文件: 说明\.md ---\n# 说明\n项目的说明文字\n\n---\n\n@架构师 #说明\.md 请看看这个文件$/,
    );
    assert.deepEqual(request.attachments, [
      { type: 'file', name: '说明.md', data: '# 说明\n项目的说明文字\n', mimeType: 'text/plain' },
    ]);
    // Typed with a project active, the conversation is stored without one (the "对话" group).
    const stored = await storedMessages(app);
    assert.equal(stored.conversations[0].workspacePath, '__unlinked__');
    assert.equal(stored.messages[0].role, 'USER');
  });

  test("sync replaces the local history with the back end's", async () => {
    const { app } = run;
    await showSessions(app);
    const title = (await storedMessages(app)).conversations[0].title;
    await waitFor(
      () => app.exec(`return !!document.querySelector('.session-item .sync-btn');`),
      10000,
      'the entry',
    );
    await app.exec(`document.querySelector('.session-item .sync-btn').click();`);
    await waitFor(
      () => app.exec(`return document.querySelector('.confirm-dialog')?.textContent;`),
      5000,
      'the confirmation',
    );
    const message = await app.exec(
      `return document.querySelector('.confirm-message').textContent;`,
    );
    assert.ok(message.startsWith(`将从后端重新拉取「${title}」的消息并覆盖本地记录。`), message);
    shot('chat-sync-confirm');
    await clickOn(app, '.confirm-ok');
    await waitFor(
      async () => {
        const stored = await storedMessages(app);
        return stored.messages.length === 2 && !Array.isArray(stored.messages[1].contents.items);
      },
      10000,
      'the downloaded messages',
    );
    const stored = await storedMessages(app);
    assert.deepEqual(
      stored.messages.map((m) => [m.conversationId, m.role, m.contents[0].type]),
      [
        ['1', 'USER', 'TEXT'],
        ['1', 'ASSISTANT', 'TEXT'],
      ],
    );
    assert.match(stored.messages[1].contents[0].text, /^收到: /);
    // Opened again, the conversation shows the downloaded form: a plain answer, no tool call.
    const app2 = await run.restart();
    await connected(app2);
    await showSessions(app2);
    await selectSession(app2, title);
    await waitFor(
      async () => (await shownMessages(app2)).length === 2,
      20000,
      'the downloaded history',
    );
    const shown = await shownMessages(app2);
    assert.deepEqual(
      shown.map((m) => [m.role, m.think, m.tools.length]),
      [
        ['user', false, 0],
        ['assistant', false, 0],
      ],
    );
  });

  test('a deleted conversation stays deleted after a restart', async () => {
    const { app } = run;
    await showSessions(app);
    await clickOn(app, '.chat-add-btn');
    await sendText(app, '第二个会话');
    await waitFor(
      async () => (await storedMessages(app)).conversations.length === 2,
      20000,
      'the second conversation',
    );
    await waitFor(async () => !(await loading(app)), 20000, 'the answer');
    const titles = () =>
      app.exec(
        `return [...document.querySelectorAll('.session-item .session-title')].map((t) => t.textContent);`,
      );
    const before = await titles();
    assert.equal(before.length, 2);
    shot('chat-sessions-dark');
    await app.exec(
      `[...document.querySelectorAll('.session-item')].find((i) => i.textContent.includes('第二个会话')).querySelector('.delete-btn').click();`,
    );
    await waitFor(async () => (await titles()).length === 1, 5000, 'the entry to go');
    await waitFor(
      async () => (await storedMessages(app)).conversations.length === 1,
      5000,
      'the rows to go',
    );
    const app2 = await run.restart();
    await connected(app2);
    await showSessions(app2);
    await waitFor(
      async () =>
        (await app2.exec(`return document.querySelectorAll('.session-item').length;`)) === 1,
      20000,
      'the list',
    );
    const stored = await storedMessages(app2);
    assert.equal(stored.conversations.length, 1);
    assert.ok(stored.messages.every((m) => m.conversationId === '1'));
  });
});
