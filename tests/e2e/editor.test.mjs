// The editor in the real window on a real git repository: typing (Chinese included), the
// unsaved marks, Ctrl+S, the diff gutter in both themes, image previews, unreadable files,
// closing with unsaved edits and files that change on disk.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  appWindow,
  click,
  clickIn,
  key,
  launch,
  move,
  pointOnSelector,
  shot,
  type,
} from './harness.mjs';
import { openFileInApp, openFolderInApp, openFromExplorer, showEditor } from './editor-open.mjs';
import { sleep, waitFor } from './webdriver.mjs';

// A 2 × 2 red PNG.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEklEQVR4nGP4z8DAwMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==',
  'base64',
);
const LATIN1 = Buffer.from([0x63, 0x61, 0x66, 0xe9, 0x0a]); // "café" in ISO-8859-1

let run;
let repo;

const rect = (selector) =>
  run.app.exec(
    `const el = document.querySelector(arguments[0]);
     if (!el) return null;
     const r = el.getBoundingClientRect();
     return { x: r.left, y: r.top, w: r.width, h: r.height };`,
    [selector],
  );
const modelText = (path) =>
  run.app.exec(
    `const m = monaco.editor.getModels().find((m) => m.uri.scheme === 'file' && m.uri.path === arguments[0]);
     return m ? m.getValue() : null;`,
    [path],
  );
const tabText = () =>
  run.app.exec(
    `return [...document.querySelectorAll('.editor-tab')].map((t) => t.textContent).join('|');`,
  );
const statusBar = () => run.app.exec(`return document.querySelector('.status-bar').textContent;`);

async function openAndShow(path) {
  await openFromExplorer(run, repo, path);
  await waitFor(
    () =>
      run.app.exec(`return !!document.querySelector('.editor-content .lines-content .view-line');`),
    90000,
    'the editor text',
  );
}

// A menu left open by the dialogs would take the next click.
async function closeMenus() {
  await run.app.exec(`if (document.querySelector('.dropdown-menu'))
      document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));`);
  await sleep(200);
}

// Real pointer input into the text: the given line, then the end of it.
async function clickLineEnd(line) {
  await closeMenus();
  const lines = await rect('.editor-content .lines-content .view-lines');
  await clickIn(run.app, lines.x + 40, lines.y + 19 * (line - 1) + 9);
  key('End');
}

before(async () => {
  run = await launch({ prefix: 'wh-e2e-editor-' });
  // Warnings from before the editor loads, so a worker fallback would be seen.
  await run.app.exec(`window.__warnings = [];
    for (const kind of ['warn', 'error']) {
      const original = console[kind];
      console[kind] = (...args) => { window.__warnings.push(args.map(String).join(' ')); original.apply(console, args); };
    }`);
  repo = join(run.root, 'repo');
  mkdirSync(join(repo, 'src'), { recursive: true });
  writeFileSync(join(repo, 'src', 'main.ts'), 'const a = 1;\nconsole.log(a);\n');
  writeFileSync(join(repo, 'notes.md'), '# 笔记\n');
  writeFileSync(join(repo, 'pic.png'), PNG);
  writeFileSync(join(repo, 'latin1.txt'), LATIN1);
  const git = (...args) => execFileSync('git', ['-C', repo, ...args], { stdio: 'ignore' });
  git('init', '-q', '-b', 'main');
  git('add', '.');
  git('-c', 'user.name=t', '-c', 'user.email=t@example.com', 'commit', '-q', '-m', 'init');
  await openFolderInApp(run, repo);
  await showEditor(run.app);
});

after(async () => {
  await run?.close();
});

describe('editing a file of the repository', () => {
  const main = () => join(repo, 'src', 'main.ts');

  test('typing marks the tab and the status bar; Ctrl+S writes exactly the buffer', async () => {
    await openAndShow(main());
    await clickLineEnd(2);
    key('Return');
    type('const 你好 = 1;');
    await waitFor(async () => (await tabText()).includes('●'), 5000, 'the modified mark');
    assert.match(await statusBar(), /未保存/);
    // the new line reaches the editor's own status line
    await waitFor(
      async () =>
        (
          await run.app.exec(`return document.querySelector('.editor-status')?.textContent;`)
        )?.includes('行 4'),
      5000,
      'the line count',
    );
    const buffer = 'const a = 1;\nconsole.log(a);\nconst 你好 = 1;\n';
    let seen;
    await waitFor(
      async () => (seen = await modelText(main())) === buffer,
      10000,
      'the typed text',
    ).catch((error) => assert.fail(`${error.message}: ${JSON.stringify(seen)}`));
    await sleep(500);

    key('ctrl+s');
    await waitFor(() => readFileSync(main(), 'utf8') === buffer, 10000, 'the file on disk');
    await waitFor(async () => !(await tabText()).includes('●'), 5000, 'the mark to clear');
    assert.doesNotMatch(await statusBar(), /未保存/);
  });

  // The save above added line 3. The gutter follows the saved file with the git panel closed;
  // with it open (in a window wide enough to leave the editor room) each status poll reads the
  // lines again, and the marks follow the theme.
  test('the diff gutter marks the added line and follows the theme', async (t) => {
    const colours = { dark: 'rgb(96, 165, 250)', light: 'rgb(59, 130, 246)' };
    const first = await run.app.exec(`return document.documentElement.getAttribute('data-theme');`);
    const other = first === 'dark' ? 'light' : 'dark';
    const switchTo = (theme) =>
      run.app.exec(`document.querySelector(arguments[0]).click();`, [
        `[title="${theme === 'light' ? '切换到亮色模式' : '切换到暗色模式'}"]`,
      ]);
    const markOfLine3 = async (theme) => {
      const selector = `.diff-added-line-${theme}`;
      await waitFor(() => rect(selector), 20000, `the ${theme} added-line mark`);
      const marks = await run.app.exec(
        `return document.querySelectorAll('.editor-content .view-overlays .diff-added-line-' + arguments[0]).length;`,
        [theme],
      );
      assert.equal(marks, 1, 'one added line');
      const mark = await rect(selector);
      const lines = await rect('.editor-content .lines-content .view-lines');
      assert.ok(
        mark.y >= lines.y + 2 * 19 - 1,
        `the mark stands on line 3 (${mark.y}, ${lines.y})`,
      );
      assert.equal(
        await run.app.exec(
          `return getComputedStyle(document.querySelector(arguments[0])).borderLeftColor;`,
          [selector],
        ),
        colours[theme],
      );
      const editorTheme = theme === 'dark' ? '.monaco-editor.vs-dark' : '.monaco-editor.vs';
      assert.ok(
        await run.app.exec(`return !!document.querySelector(arguments[0]);`, [editorTheme]),
      );
    };

    await markOfLine3(first);
    shot(`editor-diff-${first}`);

    const win = appWindow();
    const size = execFileSync('xdotool', ['getwindowgeometry', '--shell', win], {
      encoding: 'utf8',
    });
    const [w, h] = ['WIDTH', 'HEIGHT'].map((k) => size.match(new RegExp(`^${k}=(\\d+)$`, 'm'))[1]);
    execFileSync('xdotool', ['windowsize', '--sync', win, '1280', '800']);
    t.after(() => execFileSync('xdotool', ['windowsize', '--sync', win, w, h]));
    const toggleGit = () =>
      run.app.exec(
        `[...document.querySelectorAll('.titlebar-btn')].find((b) => b.title === '源代码管理').click();`,
      );
    await toggleGit();
    t.after(toggleGit);
    await waitFor(
      () => rect('.git-panel .git-file-item'),
      20000,
      'the changed file in the git panel',
    );
    await switchTo(other);
    t.after(() => switchTo(first));
    await markOfLine3(other);
    shot(`editor-diff-${other}`);
  });

  test('an unmodified tab shows what another program wrote to its file', async () => {
    writeFileSync(main(), 'const a = 2; // agent\n');
    await waitFor(
      async () => (await modelText(main())) === 'const a = 2; // agent\n',
      15000,
      'the new text',
    );
    shot('editor-changed-on-disk');
    assert.ok(!(await tabText()).includes('●'));
  });

  test('closing a modified tab asks; cancel keeps it, 不保存 drops the edits', async () => {
    await clickLineEnd(1);
    type(' 改');
    await waitFor(async () => (await tabText()).includes('●'), 5000, 'the modified mark');
    await sleep(500);
    const closeTab = async () => {
      // the close button is hidden until the pointer is over the tab
      const tab = await pointOnSelector(run.app, '.editor-tab.active');
      move(tab.x, tab.y);
      const button = await pointOnSelector(run.app, '.editor-tab.active .tab-close');
      click(button.x, button.y);
      await waitFor(
        () => run.app.exec(`return !!document.querySelector('.close-tab-dialog');`),
        5000,
        'the question',
      );
    };
    const choose = async (label) => {
      const button = await pointOnSelector(run.app, '.close-tab-dialog button', { text: label });
      click(button.x, button.y);
      await waitFor(
        () => run.app.exec(`return !document.querySelector('.close-tab-dialog');`),
        5000,
        'the answer',
      );
    };

    await closeTab();
    shot('editor-close-asks');
    await choose('取消');
    assert.match(await tabText(), /main\.ts●/);
    await closeTab();
    await choose('不保存');
    assert.doesNotMatch(await tabText(), /main\.ts/);
    assert.equal(readFileSync(main(), 'utf8'), 'const a = 2; // agent\n');

    // the editor mounts with a blank model of its own before it shows the file's
    await openAndShow(main());
    await waitFor(
      async () => (await modelText(main())) === 'const a = 2; // agent\n',
      10000,
      'the text on disk',
    );
  });
});

test('an image opens as a preview (through the open-file dialog)', async () => {
  await openFileInApp(run, join(repo, 'pic.png'));
  await waitFor(
    () =>
      run.app.exec(
        `const img = document.querySelector('.image-preview img'); return !!img && img.complete && img.naturalWidth === 2;`,
      ),
    10000,
    'the decoded image',
  );
  assert.equal(
    await run.app.exec(`return document.querySelector('.image-preview img').alt;`),
    'pic.png',
  );
  assert.match(
    await run.app.exec(`return document.querySelector('.image-preview').textContent;`),
    /image\/png/,
  );
  assert.equal(await run.app.exec(`return !!document.querySelector('.editor-status');`), false);
});

test('a file that is not UTF-8 opens read-only and Ctrl+S leaves its bytes alone', async () => {
  const path = join(repo, 'latin1.txt');
  await openAndShow(path);
  await waitFor(
    async () => (await modelText(path)) === '// 无法读取文件: latin1.txt',
    10000,
    'the placeholder',
  );
  await clickLineEnd(1);
  type('xyz');
  key('ctrl+s');
  await sleep(1500);
  assert.equal(await modelText(path), '// 无法读取文件: latin1.txt');
  assert.ok(!(await tabText()).includes('●'));
  assert.deepEqual(readFileSync(path), LATIN1);
});

test('the editor runs its workers without falling back to the page thread', async () => {
  const warnings = await run.app.exec('return window.__warnings;');
  assert.deepEqual(
    warnings.filter((w) => /web worker/i.test(w)),
    [],
  );
});

// The page gives the editor a clipboard service of its own; copy and paste must still work.
test('copy and paste in the editor go through the clipboard', async () => {
  const notes = join(repo, 'notes.md');
  await openAndShow(notes);
  await waitFor(async () => (await modelText(notes)) === '# 笔记\n', 10000, 'the notes');
  await clickLineEnd(1);
  key('shift+Home');
  key('ctrl+c');
  key('End');
  key('ctrl+v');
  let seen;
  await waitFor(
    async () => (seen = await modelText(notes)) === '# 笔记# 笔记\n',
    5000,
    'the pasted text',
  ).catch((error) => assert.fail(`${error.message}: ${JSON.stringify(seen)}`));
});
