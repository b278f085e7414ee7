// The conversation as the user sees it in the real window: an answer with reasoning, tool calls,
// Markdown and code in both themes; raw HTML and links in an answer.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { click, clickIn, key, launch, pointOn, shot, type } from './harness.mjs';
import { waitFor } from './webdriver.mjs';

const wire = 'http://127.0.0.1:4808';
const script = (frames, frameDelayMs = 0) =>
  fetch(`${wire}/__script`, { method: 'POST', body: JSON.stringify({ frames, frameDelayMs }) });

const ANSWER = [
  '## 结果',
  '',
  '第一行',
  '第二行，`inline()` 与 **粗体**。',
  '',
  '| 文件 | 行数 |',
  '| --- | ---: |',
  '| main.ts | 42 |',
  '',
  '```ts',
  'export function add(a: number, b: number): number {',
  '  return a + b; // <div></div>',
  '}',
  '```',
  '',
  '- [ ] 待办',
  '- [x] 完成',
].join('\n');

const done = { type: 'done', modelName: 'glm-4.7', totalTokens: 128, elapsedMs: 950 };

describe('chat answers and the composer', () => {
  let run;
  let app;
  const clickOn = async (selector) => {
    const at = await pointOn(
      app,
      `const e = document.querySelector(arguments[0]);
       e?.scrollIntoView({ block: 'center' });
       return e;`,
      [selector],
      { what: selector, left: 40 },
    );
    await clickIn(app, at.x, at.y);
  };
  // finished answers: those with their metadata line
  const answers = () =>
    app.exec(`return document.querySelectorAll('.message.assistant .message-metadata').length;`);
  const send = async (text) => {
    const before = await answers();
    await clickOn('.message-input');
    type(text);
    key('Return');
    await waitFor(
      async () =>
        (await answers()) > before &&
        !(await app.exec(`return !!document.querySelector('.message.loading');`)),
      20000,
      'the answer',
    );
  };

  before(async () => {
    run = await launch({ prefix: 'wh-e2e-chat-' });
    app = run.app;
    await waitFor(
      () =>
        app.exec(`return document.querySelector('[data-status]')?.dataset.status === 'connected';`),
      60000,
      'the back end',
    );
  });

  after(async () => {
    await run?.close();
  });

  test('an answer shows closed reasoning and tool calls, Markdown and code, in both themes', async () => {
    await script([
      { type: 'THINK', text: '<think>先读文件' },
      { type: 'THINK', text: '，再回答</think>' },
      { type: 'ACTION', toolName: 'read_file', args: { path: 'src/main.ts' } },
      { type: 'ACTION', text: 'export const x = 1;' },
      { type: 'ACTION', toolName: 'list_files' },
      ...ANSWER.match(/[\s\S]{1,40}/g).map((text) => ({ type: 'TEXT', text })),
      done,
      '[DONE]',
    ]);
    await send('show me');
    const view =
      await app.exec(`const m = [...document.querySelectorAll('.message.assistant')].at(-1);
      return {
        blocks: [...m.querySelectorAll('.message-text > *')].map((e) => e.className),
        titles: [...m.querySelectorAll('.action-block-title')].map((e) => e.textContent),
        open: m.querySelectorAll('.think-content, .action-block-content').length,
        table: !!m.querySelector('table'), br: !!m.querySelector('.text-item br'),
        code: m.querySelector('pre > div code')?.textContent,
        meta: m.querySelector('.message-metadata')?.textContent };`);
    assert.deepEqual(view.blocks, [
      'think-block',
      'action-block',
      'action-block',
      'content-item text-item',
    ]);
    assert.deepEqual(view.titles, ['read_file(path: "src/main.ts")', 'list_files']);
    assert.equal(view.open, 0);
    assert.ok(view.table && view.br);
    assert.match(view.code, /return a \+ b; \/\/ <div><\/div>/);
    assert.equal(view.meta, '模型:glm-4.7Token:128耗时:950ms');

    await clickOn('.message.assistant:last-of-type .think-header');
    await clickOn(
      '.message.assistant:last-of-type .action-block:nth-of-type(3) .action-block-header',
    );
    const opened =
      await app.exec(`const m = [...document.querySelectorAll('.message.assistant')].at(-1);
      return [m.querySelector('.think-content')?.textContent,
              [...m.querySelectorAll('.action-block-result')].map((e) => e.textContent)];`);
    assert.deepEqual(opened, ['先读文件，再回答', ['执行完成']]);
    const theme = await app.exec(`return document.documentElement.dataset.theme;`);
    shot('chat-answer-' + theme);
    const codeColour = () =>
      app.exec(`return getComputedStyle(
      [...document.querySelectorAll('.message.assistant')].at(-1).querySelector('pre > div')).backgroundColor;`);
    const dark = await codeColour();
    await clickOn('.activity-bar .theme-toggle');
    const other = theme === 'dark' ? 'light' : 'dark';
    await waitFor(
      () => app.exec(`return document.documentElement.dataset.theme === arguments[0];`, [other]),
      5000,
      'the other theme',
    );
    await waitFor(async () => (await codeColour()) !== dark, 5000, 'the other code style');
    shot('chat-answer-' + other);
  });

  test('raw HTML in an answer stays text and links never move the page', async () => {
    await script([
      {
        type: 'TEXT',
        text: 'x <img src=x onerror="window.__hit = 1"> <script>window.__hit = 2</script>\n\n',
      },
      {
        type: 'TEXT',
        text: '[home](/) [web](https://example.invalid/) [js](javascript:window.__hit=3)',
      },
      done,
      '[DONE]',
    ]);
    await send('html please');
    const href = await app.exec(`return location.href;`);
    const shown =
      await app.exec(`const m = [...document.querySelectorAll('.message.assistant')].at(-1);
      return { text: m.querySelector('.text-item').textContent, img: !!m.querySelector('.text-item img, .text-item script'),
               links: [...m.querySelectorAll('.text-item a')].map((a) => [a.textContent, a.getAttribute('href')]) };`);
    assert.match(shown.text, /<img src=x onerror="window.__hit = 1">/);
    assert.equal(shown.img, false);
    assert.deepEqual(shown.links, [
      ['home', null],
      ['web', 'https://example.invalid/'],
      ['js', null],
    ]);
    await clickOn('.message.assistant:last-of-type .text-item a:nth-of-type(1)');
    await clickOn('.message.assistant:last-of-type .text-item a:nth-of-type(3)');
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(await app.exec(`return location.href;`), href);
    assert.equal(await app.exec(`return window.__hit;`), null);
    assert.ok(
      await app.exec(`return !!document.querySelector('.message-input');`),
      'the page is still there',
    );
  });

  test('a long answer keeps its end in view until the user scrolls up, who then stays put', async () => {
    const paragraphs = Array.from({ length: 120 }, (_, i) => ({
      type: 'TEXT',
      text: `第 ${i} 段，some words to fill the line.\n\n`,
    }));
    await script([...paragraphs, done, '[DONE]'], 40);
    const list = `document.querySelector('.chat-messages')`;
    const fromEnd = () =>
      app.exec(`const l = ${list}; return l.scrollHeight - l.scrollTop - l.clientHeight;`);
    await clickOn('.message-input');
    type('long one');
    key('Return');
    await waitFor(
      () => app.exec(`const l = ${list}; return l.scrollHeight > 3 * l.clientHeight;`),
      20000,
      'a long answer',
    );
    assert.ok((await fromEnd()) < 30, 'the end is in view while the answer grows');

    const at = await pointOn(app, `return ${list};`, [], { what: 'the list' });
    // the wheel, up
    click(at.x, at.y, { button: 4, repeat: 5 });
    // on a loaded machine the wheel's steps may take a while to reach the page
    await waitFor(async () => (await fromEnd()) > 100, 5000, 'scrolled up');
    await new Promise((r) => setTimeout(r, 300));
    const top = await app.exec(`return ${list}.scrollTop;`);
    assert.ok((await fromEnd()) > 100, 'still scrolled up');
    await waitFor(
      async () => !(await app.exec(`return !!document.querySelector('.message.loading');`)),
      30000,
      'the end of the answer',
    );
    assert.equal(await app.exec(`return ${list}.scrollTop;`), top, 'left where the user was');
  });
});
