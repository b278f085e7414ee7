// The whole workbench at 1280×800 with a streamed answer, in both themes, and a chat hidden
// while its answer streams.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { after, before, test } from 'node:test';
import { appWindow, clickIn, key, launch, pointOnSelector, shot, type } from './harness.mjs';
import { sleep, waitFor } from './webdriver.mjs';

const xdotool = (...args) =>
  execFileSync('xdotool', args, { encoding: 'utf8', timeout: 10000 }).trim();
const script = (body) =>
  fetch('http://127.0.0.1:4808/__script', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });

const ANSWER = [
  '## 项目结构\n\n',
  '工作区里有 **3** 个模块：\n\n',
  '- `src/shell`: 启动与命令\n- `src/workspace`: 文件与 git\n- `web/`: 页面\n\n',
  '```ts\nexport function greet(name: string): string {\n  return `你好, ${name} 👋`;\n}\n```\n',
];

let run;
before(async () => {
  run = await launch({ prefix: 'wh-e2e-shell-chat-' });
  await waitFor(
    () =>
      run.app.exec(
        `return document.querySelector('.status-connection')?.textContent === '已连接';`,
      ),
    60000,
    '已连接',
  );
  xdotool('windowmove', appWindow(), '0', '0');
  xdotool('windowsize', appWindow(), '1280', '800');
  await waitFor(
    () => run.app.exec('return innerWidth === 1280 && innerHeight === 800;'),
    10000,
    '1280×800',
  );
});
after(async () => run?.close());

async function send(text) {
  const { x, y } = await pointOnSelector(run.app, '.message-input', { left: 20 });
  await clickIn(run.app, x, y);
  type(text);
  await waitFor(
    () =>
      run.app.exec(`return document.querySelector('.message-input').value === arguments[0];`, [
        text,
      ]),
    10000,
    'the typed text',
  );
  key('Return');
}

const answerText = () =>
  run.app.exec(`const all = document.querySelectorAll('.message.assistant');
    return all.length ? all[all.length - 1].textContent : '';`);

test('a streamed answer in the whole frame, dark and light', async () => {
  await script({
    frames: [
      { type: 'THINK', text: '先看看目录结构' },
      ...ANSWER.map((text) => ({ type: 'TEXT', text })),
      { type: 'done', modelName: 'glm-4.7', totalTokens: 128, elapsedMs: 2300 },
      '[DONE]',
    ],
    frameDelayMs: 40,
  });
  await send('介绍一下这个项目的结构');
  await waitFor(async () => (await answerText()).includes('你好'), 30000, 'the streamed answer');
  await sleep(1000);
  for (const theme of ['dark', 'light']) {
    await run.app.exec(`if (document.documentElement.dataset.theme !== '${theme}')
      document.querySelector('.theme-toggle').click(); return true;`);
    await sleep(800);
    const file = shot(`workbench-1280x800-${theme}`);
    assert.ok(file);
  }
});

test('hiding the chat while it streams still receives and keeps the answer', async () => {
  await script({
    frames: [
      ...['第一段。', '第二段。', '第三段。', '完。'].map((text) => ({
        type: 'TEXT',
        text,
      })),
      { type: 'done', modelName: 'glm-4.7', totalTokens: 9, elapsedMs: 900 },
      '[DONE]',
    ],
    frameDelayMs: 600,
  });
  await send('慢慢回答');
  await waitFor(async () => (await answerText()).includes('第一段'), 20000, 'the first piece');
  await run.app.exec(`document.querySelector('[data-button="chat"]').click(); return true;`);
  assert.equal(
    await run.app.exec(
      `return !!document.querySelector('.chat-wrapper.panel-hidden .message-input');`,
    ),
    true,
  );
  await sleep(4000);
  await run.app.exec(`document.querySelector('[data-button="chat"]').click(); return true;`);
  await waitFor(async () => (await answerText()).includes('完。'), 10000, 'the whole answer');
  // and it is stored: a reload shows it again
  // the reload is under way when exec returns: the marker tells the old document from the new
  await run.app.exec('window.__beforeReload = true; location.reload(); return true;');
  await waitFor(
    () =>
      run.app.exec(`if (window.__beforeReload) return false;
        const sessions = document.querySelector('[data-activity="sessions"]');
        if (!sessions || !document.querySelector('.status-bar')) return false;
        if (!sessions.classList.contains('active')) sessions.click();
        return true;`),
    20000,
    'the page again',
  );
  await waitFor(
    () =>
      run.app.exec(`// the conversation of both tests
        const item = document.querySelector('.session-title');
        if (!item) return false; item.click(); return true;`),
    10000,
    'the stored conversation',
  );
  await waitFor(async () => (await answerText()).includes('完。'), 10000, 'the stored answer');
});
