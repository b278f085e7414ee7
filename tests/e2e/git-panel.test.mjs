// The git panel in the real window on a real repository with a bare remote, both in temporary
// folders: the groups, staging (a Chinese-named file among them), commit, push, pull, branch
// switch, discard and history, driven with real pointer and keyboard input; and a push to a
// remote that never answers, which leaves the window answering until it fails.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { click, clickIn, launch, move, pointOn, shot, type } from './harness.mjs';
import { centreOf, openProjectAtStart } from './seed-project.mjs';
import { waitFor } from './webdriver.mjs';

// How long git may go without a word from the remote (the shipped bound is 60 s).
const SILENCE_SECONDS = 5;

const gitEnv = {
  ...process.env,
  GIT_CONFIG_NOSYSTEM: '1',
  GIT_CONFIG_GLOBAL: '/dev/null',
  LC_ALL: 'C',
};
const git = (cwd, ...args) =>
  execFileSync('git', ['-c', 'core.quotePath=false', ...args], {
    cwd,
    env: gitEnv,
    encoding: 'utf8',
  });

function repository(folder) {
  mkdirSync(folder, { recursive: true });
  git(folder, 'init', '-q', '-b', 'main');
  git(folder, 'config', 'user.name', 'Panel User');
  git(folder, 'config', 'user.email', 'panel@example.com');
  git(folder, 'config', 'commit.gpgsign', 'false');
}

describe('git panel', () => {
  let run;
  let work;
  let other;
  let remote;

  const exec = (script, args) => run.app.exec(script, args);
  const texts = (selector) =>
    exec(`return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent);`, [
      selector,
    ]);
  const until = (what, check) => waitFor(check, 15000, what);
  const clickOn = async (selector) => {
    const { x, y } = await centreOf(run.app, selector);
    await clickIn(run.app, x, y);
  };
  // The action buttons of a file show while the pointer is over its row.
  const fileButton = async (path, title) => {
    const row = await pointOn(
      run.app,
      `const item = [...document.querySelectorAll('.git-file-item')]
         .find((i) => i.querySelector('.file-path').textContent === arguments[0]);
       if (item) item.dataset.e2e = 'row';
       return item;`,
      [path],
      { what: `a row for ${path}` },
    );
    move(row.x, row.y);
    await clickOn(`[data-e2e="row"] button[title="${title}"]`);
    await exec(`document.querySelector('[data-e2e="row"]')?.removeAttribute('data-e2e');`);
  };
  const groups = () =>
    exec(`return Object.fromEntries([...document.querySelectorAll('.file-group')].map((g) => [
      g.querySelector('.group-header span').textContent,
      [...g.querySelectorAll('.git-file-item')].map((i) =>
        i.querySelector('.status-badge').textContent + ' ' + i.querySelector('.file-path').textContent),
    ]));`);
  const feedback = () =>
    exec(`return document.querySelector('.git-feedback')?.textContent ?? null;`);

  before(async () => {
    run = await launch({
      prefix: 'wh-e2e-git-',
      env: { WRENHAVEN_GIT_SILENCE_SECONDS: String(SILENCE_SECONDS) },
    });
    remote = join(run.root, 'remote.git');
    work = join(run.root, 'work');
    other = join(run.root, 'other');
    mkdirSync(remote);
    git(remote, 'init', '-q', '--bare', '-b', 'main');
    repository(work);
    writeFileSync(join(work, 'a.txt'), 'one\n');
    writeFileSync(join(work, 'gone.txt'), 'bye\n');
    git(work, 'add', '-A');
    git(work, 'commit', '-q', '-m', 'base');
    git(work, 'remote', 'add', 'origin', remote);
    git(work, 'push', '-q', '-u', 'origin', 'main');
    execFileSync('git', ['clone', '-q', remote, other], { env: gitEnv });
    git(other, 'config', 'user.name', 'Other User');
    git(other, 'config', 'user.email', 'other@example.com');

    writeFileSync(join(work, 'a.txt'), 'one\ntwo\n');
    git(work, 'rm', '-q', 'gone.txt');
    writeFileSync(join(work, 'new.txt'), 'new\n');
    writeFileSync(join(work, '说明 文档.md'), '# 说明\n');

    await openProjectAtStart(run, work, 'work');
    await until('the title bar', () =>
      exec(`return !!document.querySelector('[data-button="git"]');`),
    );
    await clickOn('[data-button="git"]');
    await until('the git panel with files', () =>
      exec(`return document.querySelectorAll('.git-file-item').length === 4;`),
    );
  });

  after(async () => {
    await run?.close();
  });

  test('shows the three groups and the branch', async () => {
    assert.deepEqual(await groups(), {
      已暂存的更改: ['D gone.txt'],
      已更改: ['M a.txt'],
      未跟踪: ['U new.txt', 'U 说明 文档.md'],
    });
    assert.deepEqual(await texts('.branch-name'), ['main']);
    assert.deepEqual(await texts('.panel-project-tag'), ['work']);
    shot('git-panel-dark');
  });

  test('stages a Chinese-named file and a changed one from the panel, and unstages', async () => {
    await fileButton('说明 文档.md', '暂存');
    // the rows move once the status is read again; the next press waits for that
    await until('the first staged', async () => (await groups()).已暂存的更改?.length === 2);
    await fileButton('a.txt', '暂存');
    await until('both staged', async () => (await groups()).已暂存的更改?.length === 3);
    assert.equal(git(work, 'diff', '--cached', '--name-only'), 'a.txt\ngone.txt\n说明 文档.md\n');
    await fileButton('a.txt', '取消暂存');
    await until('a.txt back', async () => (await groups()).已更改?.[0] === 'M a.txt');
    await fileButton('a.txt', '暂存');
    await until('a.txt staged again', async () => (await groups()).已暂存的更改?.length === 3);
  });

  test('commits with the typed message; the button counts the staged files', async () => {
    assert.deepEqual(await texts('.commit-button'), ['提交 (3)']);
    await clickOn('.commit-input');
    type('中文提交 message');
    // the window may still be reading the last keys when the pointer moves on
    await until(
      'the typed message',
      async () =>
        (await exec(`return document.querySelector('.commit-input').value;`)) ===
        '中文提交 message',
    );
    await clickOn('.commit-button');
    await until('the commit feedback', async () => (await feedback()) === '提交成功');
    assert.equal(git(work, 'log', '-1', '--format=%s'), '中文提交 message\n');
    assert.equal(await exec(`return document.querySelector('.commit-input').value;`), '');
    await until('the groups after the commit', async () => {
      const now = await groups();
      return !now.已暂存的更改 && now.未跟踪?.join() === 'U new.txt';
    });
  });

  test('pushes to the remote and pulls what another clone pushed', async () => {
    await until('ahead by one', async () => (await texts('.branch-badge.ahead'))[0] === '↑1');
    await clickOn('.panel-action[title="推送"]');
    await until('the push feedback', async () => (await feedback()) === '推送成功');
    assert.equal(git(remote, 'log', '-1', '--format=%s', 'main'), '中文提交 message\n');

    git(other, 'pull', '-q');
    writeFileSync(join(other, 'from-other.txt'), 'hello\n');
    git(other, 'add', '-A');
    git(other, 'commit', '-q', '-m', 'from other');
    git(other, 'push', '-q');
    await clickOn('.panel-action[title="拉取"]');
    await until('the pull feedback', async () => (await feedback()) === '拉取成功');
    assert.equal(readFileSync(join(work, 'from-other.txt'), 'utf8'), 'hello\n');
  });

  test('a push to a remote that never answers leaves the window answering, then fails', async () => {
    // takes every connection and never says a word
    const sockets = new Set();
    const hungUp = new Set();
    const server = createServer((socket) => {
      sockets.add(socket);
      socket.on('error', () => {});
      socket.on('end', () => hungUp.add(socket));
      socket.resume(); // what git sends is read (and dropped), so its hang-up is seen
    });
    await new Promise((listening) => server.listen(0, '127.0.0.1', listening));
    const url = `http://127.0.0.1:${server.address().port}/repo.git`;
    git(work, 'remote', 'set-url', '--push', 'origin', url);
    try {
      await clickOn('.panel-action[title="推送"]');
      await until('git at the silent remote', () => sockets.size > 0);
      // While git waits: a command's round trip through the shell, and the longest gap
      // between frames over 1.5 s, both timed in the page.
      const timed = run.app.execAsync(`const done = arguments[0];
        let last = performance.now(), gap = 0, running = true;
        const frame = () => {
          const now = performance.now();
          gap = Math.max(gap, now - last);
          last = now;
          if (running) requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
        const start = performance.now();
        window.__WRENHAVEN_INTERNALS__.invoke('path_exists', { path: '/' }).then(() => {
          const answered = performance.now() - start;
          setTimeout(() => { running = false; done([answered, gap]); }, 1500);
        });`);
      const late = new Promise((_, fail) =>
        setTimeout(() => fail(new Error('the window did not answer during the push')), 10000),
      );
      const [answered, gap] = await Promise.race([timed, late]);
      assert.ok(answered < 1000, `a command took ${answered} ms during the push`);
      assert.ok(gap < 1000, `no frame for ${gap} ms during the push`);
      assert.deepEqual(await texts('.panel-action[title="推送"]:disabled'), ['']);
      shot('git-panel-silent-push');

      await until('the bound ended the push', async () =>
        (await feedback())?.startsWith('推送失败: '),
      );
      assert.equal(
        await feedback(),
        `推送失败: git push 失败: 远程仓库 ${SILENCE_SECONDS} 秒没有响应，已中止`,
      );
      // git's http helper held the connection: it went with git
      await until('git to hang up', () => hungUp.size === sockets.size);
    } finally {
      for (const socket of sockets) socket.destroy();
      server.close();
      git(work, 'remote', 'set-url', '--delete', '--push', 'origin', url);
    }
  });

  test('switches branches from the branch list', async () => {
    git(work, 'branch', 'feature');
    await clickOn('.branch-info');
    await until('the branch list', async () => (await texts('.branch-option')).length === 2);
    assert.deepEqual(await texts('.branch-option'), ['feature', 'main当前']);
    const option = await pointOn(run.app, `return document.querySelector('.branch-option');`, [], {
      what: 'the first branch option',
      left: 30,
    });
    click(option.x, option.y);
    await until('the switch feedback', async () => (await feedback()) === '已切换到 feature');
    assert.equal(git(work, 'rev-parse', '--abbrev-ref', 'HEAD'), 'feature\n');
    await until(
      'the new branch on the branch line',
      async () => (await texts('.branch-name'))[0] === 'feature',
    );
  });

  test('discards a change after asking', async () => {
    writeFileSync(join(work, 'a.txt'), 'scribble\n');
    await until('the change shows', async () => (await groups()).已更改?.[0] === 'M a.txt');
    await fileButton('a.txt', '丢弃更改');
    await until('the question', () => exec(`return !!document.querySelector('.confirm-dialog');`));
    shot('git-panel-discard');
    await clickOn('.confirm-dialog .confirm-btn:not(.confirm-cancel)');
    await until('the discard feedback', async () => (await feedback()) === '已丢弃 a.txt');
    assert.equal(readFileSync(join(work, 'a.txt'), 'utf8'), 'one\ntwo\n');
  });

  test('shows the history, newest first, with the day of each date', async () => {
    await clickOn('.panel-action[title="提交历史"]');
    await until('the history', async () => (await texts('.history-message')).length === 3);
    assert.deepEqual(await texts('.history-message'), ['from other', '中文提交 message', 'base']);
    const [author, day] = [await texts('.history-author'), await texts('.history-date')];
    assert.deepEqual(author, ['Other User', 'Panel User', 'Panel User']);
    assert.match(day[0], /^\d{4}-\d{2}-\d{2}$/);
  });

  test('looks right in the other theme', async () => {
    const theme = () => exec(`return document.documentElement.getAttribute("data-theme");`);
    const before = await theme();
    await clickOn('[title^="切换到"]');
    await until('the other theme', async () => (await theme()) !== before);
    await new Promise((r) => setTimeout(r, 300));
    shot(`git-panel-${await theme()}`);
  });
});
