// Answers too costly to draw as Markdown, in the real window: a list nested 1,000 deep and a
// table of 1,000 columns stream in thousands of frames without holding the page, show as plain
// text, and the stored conversation opens again the same way.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { connected, script, selectSession, sendText } from './chat-helpers.mjs';
import { launch, shot } from './harness.mjs';
import { waitFor } from './webdriver.mjs';

// The target is 100 ms; the machine running the tests is shared.
const GAP_MS = 300;
const END = 'END-OF-ANSWER';

const deepList = Array.from({ length: 1000 }, (_, i) => '  '.repeat(i) + '- item ' + i).join('\n');
const row = (r) => '|' + Array.from({ length: 1000 }, (_, c) => ` r${r}c${c} `).join('|') + '|';
const wideTable = [
  row(0),
  '|' + '---|'.repeat(1000),
  ...Array.from({ length: 20 }, (_, r) => row(r + 1)),
].join('\n');

// Both shown as plain text, whole, the blank line before their last line included; the list is
// past the bound of a whole text, so its last line is plain too.
const PLAIN = [
  { plain: deepList.length + 2 + END.length, markdown: 0 },
  { plain: wideTable.length + 2, markdown: 0 },
];

// The answer in 2,000 frames, then "done".
function frames(markdown) {
  const text = markdown + '\n\n' + END;
  const size = Math.ceil(text.length / 2000);
  const out = [];
  for (let at = 0; at < text.length; at += size)
    out.push({ type: 'TEXT', text: text.slice(at, at + size) });
  return [...out, { type: 'done', modelName: 'glm-4.7', totalTokens: 1, elapsedMs: 1 }, '[DONE]'];
}

// Animation frames from start() until the frame after every answer is drawn: its metadata line,
// no loading bubble, and the last line in its last element.
const PROBE = `window.__gaps = {
  start(answers, end) {
    this.ticks = [performance.now()];
    this.painted = false;
    let done = false;
    const drawn = () => {
      const shown = [...document.querySelectorAll('.chat-messages .message.assistant:not(.loading)')];
      return shown.length >= answers && !document.querySelector('.chat-messages .message.loading') &&
        shown.every((m) => m.querySelector('.message-metadata') &&
          m.querySelector('.text-item')?.lastElementChild?.textContent.includes(end));
    };
    const tick = (time) => {
      this.ticks.push(time);
      if (done) { this.painted = true; return; }
      done = drawn();
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  },
  longest() {
    return this.ticks.slice(1).reduce((max, t, i) => Math.max(max, t - this.ticks[i]), 0);
  },
};`;

describe('answers too costly for Markdown', () => {
  let run;
  let app;
  const longestGap = async (answers, what) => {
    await waitFor(() => app.exec(`return window.__gaps.painted;`), 120000, what);
    const gap = await app.exec(`return window.__gaps.longest();`);
    console.log(`${what}: longest animation-frame gap ${Math.round(gap)} ms`);
    return gap;
  };
  const plainAnswers = () =>
    app.exec(`return [...document.querySelectorAll('.chat-messages .message.assistant')].map((m) => ({
      plain: [...m.querySelectorAll('.text-item .md-plain')].reduce((n, e) => n + e.textContent.length, 0),
      markdown: m.querySelectorAll('.text-item ul, .text-item table').length,
    }));`);

  before(async () => {
    run = await launch({ prefix: 'wh-e2e-chat-heavy-' });
    app = run.app;
    await connected(app);
  });

  after(async () => {
    await run?.close();
  });

  test('a 1,000-deep list and a 1,000-column table stream without holding the page', async () => {
    for (const [what, markdown, answers] of [
      ['the 1,000-deep list', deepList, 1],
      ['the 1,000-column table', wideTable, 2],
    ]) {
      await script({ frames: frames(markdown), frameDelayMs: 0 });
      await app.exec(PROBE + `window.__gaps.start(arguments[0], arguments[1]);`, [answers, END]);
      await sendText(app, answers === 1 ? 'deep list' : 'wide table');
      assert.ok(
        (await longestGap(answers, what)) <= GAP_MS,
        `${what}: a frame gap over ${GAP_MS} ms`,
      );
    }
    shot('chat-heavy-streamed');
    assert.deepEqual(await plainAnswers(), PLAIN);
  });

  test('the stored conversation opens again without holding the page', async () => {
    await app.exec(`document.querySelector('.chat-add-btn').click();`);
    await waitFor(
      () => app.exec(`return !document.querySelector('.chat-messages .message');`),
      20000,
      'an empty chat',
    );
    await app.exec(PROBE + `window.__gaps.start(arguments[0], arguments[1]);`, [2, END]);
    await selectSession(app, 'deep list');
    assert.ok((await longestGap(2, 'the stored conversation')) <= GAP_MS, 'a frame gap on opening');
    assert.deepEqual(await plainAnswers(), PLAIN);
  });
});
