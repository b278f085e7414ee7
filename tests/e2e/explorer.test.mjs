// Projects and the explorer in the real window, on a real folder: the GTK folder chooser, the
// tree, new file, rename, copy, cut, delete, a change from outside and a restart.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { click, key, launch, pointOnSelector, shot, type } from './harness.mjs';
import { sleep, waitFor } from './webdriver.mjs';

const PROJECT = '示例项目';

describe('the explorer', () => {
  let run;
  let project;

  const exec = (script, ...args) => run.app.exec(script, args);

  // Waits for a page-side condition (a script returning a truthy value).
  const until = (script, what, ms = 10000, ...args) =>
    waitFor(() => exec(script, ...args), ms, what);

  // The middle of the first element matching `selector` whose text is `text` (or any, when
  // none is given), in window coordinates, once a press there lands on it.
  const centre = (selector, text) => pointOnSelector(run.app, selector, { text });

  const clickOn = async (selector, text, options) => {
    const { x, y } = await centre(selector, text);
    click(x, y, options);
  };
  const row = (name) => clickOn('.file-node', name);
  const menuOnRow = async (name, entry) => {
    const { x, y } = await centre('.file-node', name);
    click(x, y, { button: 3 });
    await clickOn('.context-menu .dropdown-item-label', entry);
  };
  const rowNames = () =>
    exec(`return [...document.querySelectorAll('.project-tree-content .file-node')]
      .map((e) => e.querySelector('.file-name')?.textContent ?? '[field]');`);

  before(async () => {
    run = await launch({ prefix: 'wh-e2e-explorer-' });
    project = join(run.root, 'work', PROJECT);
    for (const dir of ['src', 'lib', 'docs', 'node_modules/pkg', '.git/objects']) {
      mkdirSync(join(project, dir), { recursive: true });
    }
    writeFileSync(join(project, 'a.txt'), 'A 的内容\n');
    writeFileSync(join(project, 'b.txt'), 'B 的内容，不能被覆盖\n');
    writeFileSync(join(project, 'x.txt'), 'x\n');
    writeFileSync(join(project, 'lib', 'util.ts'), 'export {};\n');
    writeFileSync(join(project, 'docs', 'guide.md'), '# 指南\n');
    writeFileSync(join(project, 'node_modules', 'pkg', 'index.js'), '');
    // A documents folder of the desktop's own, which new projects go under.
    mkdirSync(join(run.root, 'config'), { recursive: true });
    writeFileSync(join(run.root, 'config', 'user-dirs.dirs'), 'XDG_DOCUMENTS_DIR="$HOME/文档"\n');
    mkdirSync(join(run.root, '文档'));
  });

  after(async () => {
    await run?.close();
  });

  test('a folder opened through the GTK folder chooser shows folders first and no node_modules', async () => {
    await clickOn('.activity-btn[title="项目管理"]');
    await clickOn('.explorer-panel .panel-action[title="打开文件夹"]');
    const dialog = await waitFor(
      () => execFileSync('xdotool', ['search', '--onlyvisible', '--name', '选择工作区文件夹'], { encoding: 'utf8' }).trim(),
      10000,
      'the folder chooser',
    );
    // Keys go to the chooser itself (the harness's type() focuses the main window first).
    const toChooser = (...keys) => {
      execFileSync('xdotool', ['windowfocus', '--sync', dialog.split('\n')[0]]);
      execFileSync('xdotool', ['key', '--clearmodifiers', ...keys]);
    };
    await sleep(300);
    toChooser('ctrl+l');
    await sleep(200);
    type(project);
    // The location field completes inline ("/" and a first sub-folder, selected); Delete drops
    // the completion, so Enter chooses the typed folder.
    await sleep(500);
    toChooser('Delete');
    await sleep(200);
    toChooser('Return');
    await centre('.project-root-name', PROJECT);
    assert.equal(
      await exec(`return document.querySelector('.project-root-name').title;`),
      project,
    );
    await until(`return !!document.querySelector('.project-root-header.active');`, 'the active project');

    await clickOn('.project-root-name', PROJECT);
    await until(`return document.querySelectorAll('.project-tree-content .file-node').length > 0;`, 'the tree');
    assert.deepEqual(await rowNames(), ['.git', '.wrenhaven', 'docs', 'lib', 'src', 'a.txt', 'b.txt', 'x.txt']);
    shot(`explorer-tree-${await exec(`return document.documentElement.dataset.theme;`)}`);
  });

  test('a new file is named in place and lands on disk', async () => {
    const { x, y } = await centre('.project-tree-content');
    const bottom = await exec(`const r = document.querySelector('.project-tree-content').getBoundingClientRect(); return r.bottom;`);
    click(x, Math.max(y, bottom - 3), { button: 3 });
    await clickOn('.context-menu .dropdown-item-label', '新建文件');
    await until(`return document.activeElement?.matches('.rename-input') && document.activeElement.value === 'untitled';`, 'the name field, focused');
    assert.ok(existsSync(join(project, 'untitled')));
    key('ctrl+a');
    type('笔记.md');
    key('Return');
    await until(`return [...document.querySelectorAll('.file-name')].some((e) => e.textContent === '笔记.md');`, 'the renamed row');
    assert.ok(existsSync(join(project, '笔记.md')));
    assert.ok(!existsSync(join(project, 'untitled')));
  });

  test('a rename onto an existing name is refused and the other file is untouched', async () => {
    await menuOnRow('a.txt', '重命名');
    await until(`return document.activeElement?.matches('.rename-input') && document.activeElement.value === 'a.txt';`, 'the name field, focused');
    key('ctrl+a');
    type('b.txt');
    key('Return');
    const alert = await until(`return document.querySelector('.rename-error')?.textContent;`, 'the refusal');
    assert.match(alert, /已存在/);
    assert.equal(await exec(`return document.querySelector('.rename-input')?.value;`), 'b.txt');
    shot('explorer-rename-refused');
    key('Escape');
    await until(`return !document.querySelector('.rename-input');`, 'the field to close');
    assert.equal(readFileSync(join(project, 'b.txt'), 'utf8'), 'B 的内容，不能被覆盖\n');
    assert.equal(readFileSync(join(project, 'a.txt'), 'utf8'), 'A 的内容\n');
  });

  test('copy and paste beside the original gives x-1.txt', async () => {
    await menuOnRow('x.txt', '复制');
    await menuOnRow('x.txt', '粘贴');
    await waitFor(() => existsSync(join(project, 'x-1.txt')), 10000, 'x-1.txt');
    assert.equal(readFileSync(join(project, 'x-1.txt'), 'utf8'), 'x\n');
    await centre('.file-node', 'x-1.txt');
  });

  test('cut and paste moves a folder into another', async () => {
    await menuOnRow('lib', '剪切');
    await until(`return !!document.querySelector('.file-node.cut-item');`, 'the cut mark');
    await menuOnRow('src', '粘贴');
    await waitFor(() => existsSync(join(project, 'src', 'lib', 'util.ts')), 10000, 'the moved folder');
    assert.ok(!existsSync(join(project, 'lib')));
    await until(`return !document.querySelector('.file-node.cut-item');`, 'the cut mark to go');
  });

  test('deleting a folder asks, and cancel keeps it', async () => {
    await menuOnRow('docs', '删除');
    const message = await until(`return document.querySelector('.confirm-dialog')?.textContent;`, 'the confirmation');
    assert.match(message, /确定要删除此文件夹及其所有内容吗？/);
    shot('explorer-delete-confirm');
    await clickOn('.confirm-dialog .confirm-btn', '取消');
    await until(`return !document.querySelector('.confirm-dialog');`, 'the dialog to close');
    assert.ok(existsSync(join(project, 'docs', 'guide.md')));
  });

  test('a file written from outside appears within one poll', async () => {
    const started = Date.now();
    writeFileSync(join(project, '外部文件.txt'), 'from outside\n');
    await until(
      `return [...document.querySelectorAll('.file-name')].some((e) => e.textContent === '外部文件.txt');`,
      'the new row',
      3000 + 300 + 2000,
    );
    console.log(`# change from outside shown after ${Date.now() - started} ms`);
  });

  test('a new project goes under the desktop documents folder', async () => {
    await clickOn('.explorer-panel .panel-action[title="新建项目"]');
    await centre('.project-root-name', '未命名项目');
    assert.ok(existsSync(join(run.root, '文档', 'WrenHaven', '未命名项目', '.wrenhaven')));
    // back to the opened folder for the restart
    await clickOn('.project-root-name', PROJECT);
    await clickOn('.project-root-name', PROJECT);
    await until(
      `return document.querySelector('.project-root-header.active .project-root-name')?.textContent === arguments[0];`,
      'the folder active again',
      10000,
      PROJECT,
    );
  });

  test('a restart restores the active project', async () => {
    await run.restart();
    await until(
      `return document.querySelector('.project-root-header.active .project-root-name')?.textContent === arguments[0];`,
      'the restored project',
      20000,
      PROJECT,
    );
    await clickOn('.project-root-name', PROJECT);
    await until(`return document.querySelectorAll('.project-tree-content .file-node').length > 0;`, 'the tree');
    await clickOn('.activity-btn.theme-toggle');
    await sleep(300);
    shot(`explorer-tree-${await exec(`return document.documentElement.dataset.theme;`)}`);
  });

  test('a rename undone from outside before the next poll comes back to the disk', async () => {
    const [from, to] = [join(project, 'x-1.txt'), join(project, 'y.txt')];
    const shownIn = (name, then = 'done(true);') =>
      run.app.execAsync(
        `const [name, from, to, done] = arguments;
        const tick = () =>
          [...document.querySelectorAll('.file-name')].some((e) => e.textContent === name)
            ? (() => { ${then} })()
            : setTimeout(tick, 5);
        tick();`,
        [name, from, to],
      );
    for (let round = 0; round < 2; round++) {
      await menuOnRow('x-1.txt', '重命名');
      await until(`return document.activeElement?.matches('.rename-input');`, 'the name field, focused');
      key('ctrl+a');
      type('y.txt');
      // A file from outside shows just after a poll: the next one is about 3 s away.
      writeFileSync(join(project, `poll-${round}.txt`), '');
      await shownIn(`poll-${round}.txt`);
      const undone = shownIn(
        'y.txt',
        // past the application's own refresh after the rename, the old name is back on disk
        // by a command the explorer knows nothing of
        `setTimeout(() => window.__WRENHAVEN_INTERNALS__.invoke('rename_item', { oldPath: to, newPath: from })
          .then(() => done(true), (error) => done(String(error))), 800);`,
      );
      key('Return');
      assert.equal(await undone, true);
      const names = () => rowNames().then((list) => list.includes('x-1.txt') && !list.includes('y.txt'));
      await waitFor(names, 3000 + 300 + 2000, 'the name on disk');
      rmSync(join(project, `poll-${round}.txt`));
    }
  });

  test('a project folder deleted from outside says so, and 新建文件 does not bring it back', async () => {
    const gone = join(run.root, '文档', 'WrenHaven', '未命名项目');
    rmSync(gone, { recursive: true });
    await clickOn('.project-root-name', '未命名项目');
    const error = await until(`return document.querySelector('.project-error-tree')?.textContent;`, 'the error in place of the tree');
    assert.equal(error, '无法读取目录');
    assert.equal(await exec(`return !!document.querySelector('.project-empty-tree');`), false);

    const { x, y } = await centre('.project-root-name', '未命名项目');
    click(x, y, { button: 3 });
    await clickOn('.context-menu .dropdown-item-label', '新建文件');
    const refusal = await until(`return document.querySelector('.explorer-error-text')?.textContent;`, 'the refusal');
    assert.equal(refusal, `文件夹不存在: ${gone}`);
    shot('explorer-deleted-project');
    await sleep(500);
    assert.ok(!existsSync(gone));
  });
});
