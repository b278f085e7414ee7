// The composer on a bad day: a narrow chat beside an open file at the window's first size, and a
// 1 MB paste that must not stall the page.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import {
  chatSockets,
  connected,
  loading,
  script,
  sendText,
  shownMessages,
} from './chat-helpers.mjs';
import { openFileInApp, showEditor } from './editor-open.mjs';
import { clickIn, key, launch, pointOnSelector, shot, type } from './harness.mjs';
import { sleep, waitFor } from './webdriver.mjs';

let run;

before(async () => {
  run = await launch({ prefix: 'wh-e2e-composer-' });
  await connected(run.app);
  const file = join(run.root, 'notes.txt');
  writeFileSync(file, '笔记\n');
  await showEditor(run.app);
  await openFileInApp(run, file);
});

after(async () => {
  await run?.close();
});

const setTheme = (app, theme) =>
  app.exec(`document.documentElement.dataset.theme = arguments[0];`, [theme]);

// The chat column and its text box, in CSS pixels.
const widths = (app) =>
  app.exec(`return {
    window: innerWidth,
    chat: document.querySelector('.main-content').getBoundingClientRect().width,
    box: document.querySelector('textarea.message-input').getBoundingClientRect().width,
  };`);

test('at the first window size beside an open file the text box keeps most of the chat', async () => {
  const { app } = run;
  const empty = await widths(app);
  assert.equal(empty.window, 800);
  assert.ok(empty.chat <= 260, JSON.stringify(empty));
  assert.ok(empty.box >= 0.6 * empty.chat, JSON.stringify(empty));
  for (const theme of ['dark', 'light']) {
    await setTheme(app, theme);
    await sleep(300);
    shot(`chat-composer-800-empty-${theme}`);
  }
  await setTheme(app, 'dark');

  await sendText(app, '窄窄的对话');
  await waitFor(
    async () => !(await loading(app)) && (await shownMessages(app)).length === 2,
    20000,
    'the answer',
  );
  const talking = await widths(app);
  assert.ok(talking.box >= 0.6 * talking.chat, JSON.stringify(talking));
  for (const theme of ['dark', 'light']) {
    await setTheme(app, theme);
    await sleep(300);
    shot(`chat-composer-800-${theme}`);
  }
  await setTheme(app, 'dark');
});

// About 1 MB of a log with paths, "#", "@" and "/" all through it (the composer's triggers).
function bigText() {
  const lines = [];
  let size = 0;
  for (let i = 0; size < 1_000_000; i++) {
    const line = `${String(i).padStart(6, '0')} GET /api/v1/items/${i}?q=#${i % 97} from user${i}@example.org took ${i % 500} ms\n`;
    lines.push(line);
    size += line.length;
  }
  return lines.join('');
}

// The longest gap between two animation frames while `action` runs and the page settles.
async function longestFrameGap(app, action, settled) {
  await app.exec(`const probe = { last: null, max: 0, frames: 0, on: true };
    window.__gapProbe = probe;
    const tick = (time) => {
      if (probe.last !== null) probe.max = Math.max(probe.max, time - probe.last);
      probe.last = time;
      probe.frames += 1;
      if (probe.on) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);`);
  await sleep(300);
  const started = Date.now();
  await action();
  await waitFor(settled, 60000, 'the page to settle').catch(async (error) => {
    const length = await app.exec(
      `return document.querySelector('textarea.message-input').value.length;`,
    );
    throw new Error(`${error.message} (the text box holds ${length} characters)`);
  });
  const took = Date.now() - started;
  await sleep(1000);
  const probe = await app.exec(`const p = window.__gapProbe; p.on = false; return p;`);
  return { gap: Math.round(probe.max), took, frames: probe.frames };
}

test('a 1 MB paste leaves no long frame gap and travels whole with the next message', async () => {
  const { app } = run;
  const text = bigText();
  // Onto the clipboard (the window lets the page write it), then pasted with real keys.
  const written = await app.execAsync(
    `const [text, done] = arguments;
     navigator.clipboard.writeText(text).then(() => done('ok'), (error) => done(String(error)));`,
    [text],
  );
  assert.equal(written, 'ok');
  const input = await pointOnSelector(app, 'textarea.message-input');
  await clickIn(app, input.x, input.y);
  const state = () =>
    app.exec(`return {
      box: document.querySelector('textarea.message-input').value.length,
      attached: [...document.querySelectorAll('.attachment-name')].map((n) => n.textContent),
    };`);
  // Too long for the text box: it comes as a text attachment, and the box stays as it was.
  const paste = await longestFrameGap(
    app,
    () => key('ctrl+v'),
    async () => (await state()).attached.includes('pasted-text.txt'),
  );
  assert.deepEqual(await state(), { box: 0, attached: ['pasted-text.txt'] });
  shot('chat-composer-pasted');

  // a short answer: what is measured is the send, not drawing an echo of the megabyte
  await script({ frames: [{ type: 'TEXT', text: '收到' }, { type: 'done' }, '[DONE]'] });
  type('看看这个日志');
  await waitFor(async () => (await state()).box === 6, 10000, 'the typed text');
  const before = (await shownMessages(app)).length;
  const send = await longestFrameGap(
    app,
    () => key('Return'),
    async () => (await state()).attached.length === 0 && (await shownMessages(app)).length > before,
  );
  console.log(`1 MB paste: longest frame gap ${paste.gap} ms, in ${paste.took} ms`);
  console.log(`its send: longest frame gap ${send.gap} ms, in ${send.took} ms`);
  // a text too large for Markdown is drawn as plain text a few chunks at a time
  const shownLength = () =>
    app.exec(
      `const users = document.querySelectorAll('.chat-messages .message.user');
       return users[users.length - 1].textContent.length;`,
    );
  await waitFor(
    async () => (await shownLength()) >= text.length,
    60000,
    'the user bubble holding the whole text',
  ).catch(async (error) => {
    throw new Error(`${error.message} (${await shownLength()} of ${text.length})`);
  });
  const request = (await chatSockets()).at(-1).received[0];
  assert.ok(request.input.startsWith('--- 文件: pasted-text.txt ---\n' + text.slice(0, 100)));
  assert.ok(request.input.endsWith('\n---\n\n看看这个日志'));
  assert.deepEqual(
    request.attachments.map((a) => [a.type, a.name, a.data.length, a.mimeType]),
    [['file', 'pasted-text.txt', text.length, 'text/plain']],
  );
  // The send draws the user's message, a megabyte of text, through the message renderer; only
  // the paste is held to the frame bound here.
  assert.ok(paste.gap <= 300, `paste: ${JSON.stringify(paste)}`);
});
