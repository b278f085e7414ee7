// What the chat e2e tests share: the stand-in back end's controls and typing into the real
// composer.
import { clickIn, key, pointOnSelector, type } from './harness.mjs';
import { waitFor } from './webdriver.mjs';

const BACKEND = 'http://127.0.0.1:4808';

export const backendLog = async () => (await fetch(`${BACKEND}/__log`)).json();
export const chatSockets = async () =>
  (await backendLog()).filter((e) => e.kind === 'ws' && e.query.sessionId !== undefined);

export async function script(body) {
  const reply = await fetch(`${BACKEND}/__script`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  if (!reply.ok) throw new Error(`__script: ${reply.status}`);
}

export async function connected(app) {
  await waitFor(
    () =>
      app.exec(`return document.querySelector('[data-status]')?.dataset.status === 'connected';`),
    60000,
    'the status "connected"',
  );
}

export async function clickOn(app, selector) {
  const { x, y } = await pointOnSelector(app, selector, { timeout: 20000 });
  await clickIn(app, x, y);
}

// Real keystrokes into the composer, then Enter.
export async function sendText(app, text) {
  await clickOn(app, 'textarea.message-input');
  type(text);
  await waitFor(
    () =>
      app.exec(`return document.querySelector('textarea.message-input').value === arguments[0];`, [
        text,
      ]),
    10000,
    'the typed text',
  );
  key('Return');
}

// The shown messages as plain records.
export function shownMessages(app) {
  return app.exec(`return [...document.querySelectorAll('.chat-messages .message:not(.loading)')].map((m) => ({
    role: [...m.classList].find((c) => c !== 'message'),
    think: !!m.querySelector('.think-block'),
    tools: [...m.querySelectorAll('.action-block-title')].map((t) => t.textContent),
    text: [...m.querySelectorAll('.text-item, .error-text')].map((t) => t.textContent.trim()).join('|'),
    metadata: m.querySelector('.message-metadata')?.textContent ?? null,
  }));`);
}

export const loading = (app) => app.exec(`return !!document.querySelector('.message.loading');`);

// The stored rows, read straight from the page's database.
export function storedMessages(app) {
  return app.execAsync(`const done = arguments[arguments.length - 1];
    const open = indexedDB.open('WrenHavenDB');
    open.onerror = () => done({ error: String(open.error) });
    open.onsuccess = () => {
      const db = open.result;
      const read = db.transaction(['messages', 'conversations']);
      const messages = read.objectStore('messages').getAll();
      const conversations = read.objectStore('conversations').getAll();
      read.oncomplete = () => {
        done({
          messages: messages.result.map((m) => ({ conversationId: m.conversationId, role: m.role, contents: JSON.parse(m.contents) })),
          conversations: conversations.result,
        });
        db.close();
      };
    };`);
}

export async function selectSession(app, title) {
  await waitFor(
    () =>
      app.exec(
        `const item = [...document.querySelectorAll('.session-item')].find((i) => i.querySelector('.session-title')?.textContent === arguments[0]);
         if (!item) return false; item.click(); return true;`,
        [title],
      ),
    20000,
    `the conversation ${title}`,
  );
}
