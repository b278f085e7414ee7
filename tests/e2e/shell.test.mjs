// The frame the page draws for the frameless window, driven with real X input: moving and
// resizing the window, its buttons, the connection status, the theme and the config reload.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  appWindow,
  chooseInFileDialog,
  clickIn,
  launch,
  pointOnSelector,
  shot,
} from './harness.mjs';
import { sleep, waitFor } from './webdriver.mjs';

const xdotool = (...args) =>
  execFileSync('xdotool', args, { encoding: 'utf8', timeout: 10000 }).trim();

function geometry() {
  const out = xdotool('getwindowgeometry', '--shell', appWindow());
  const value = (key) => Number(out.match(new RegExp(`^${key}=(-?\\d+)$`, 'm'))[1]);
  return {
    x: value('X'),
    y: value('Y'),
    width: value('WIDTH'),
    height: value('HEIGHT'),
  };
}

// A real press, a move in steps and a release, from a point of the window (page pixels).
async function drag(fromX, fromY, dx, dy) {
  const g = geometry();
  const x = g.x + fromX;
  const y = g.y + fromY;
  xdotool('mousemove', String(x), String(y));
  await sleep(200);
  xdotool('mousedown', '1');
  await sleep(300);
  for (let step = 1; step <= 10; step++) {
    xdotool(
      'mousemove',
      String(Math.round(x + (dx * step) / 10)),
      String(Math.round(y + (dy * step) / 10)),
    );
    await sleep(50);
  }
  await sleep(200);
  xdotool('mouseup', '1');
  await sleep(400);
}

const centreOf = (app, selector) => pointOnSelector(app, selector);

const statusText = (app) =>
  app.exec(`return document.querySelector('.status-connection')?.textContent;`);

const visibleWindows = () => {
  try {
    return xdotool('search', '--onlyvisible', '--name', '.*').split('\n').filter(Boolean).length;
  } catch {
    return 0;
  }
};

async function fitWindow(width, height) {
  xdotool('windowmove', appWindow(), '0', '0');
  xdotool('windowsize', appWindow(), String(width), String(height));
  await waitFor(
    () => {
      const g = geometry();
      return g.width === width && g.height === height;
    },
    10000,
    `a ${width}×${height} window`,
  );
}

describe('the window frame', () => {
  let run;
  before(async () => {
    run = await launch({ prefix: 'wh-e2e-shell-' });
    await waitFor(async () => (await statusText(run.app)) === '已连接', 60000, '已连接');
    await fitWindow(1000, 700);
  });
  after(async () => run?.close());

  test('a press on the title moves the window, a press on a button does not', async () => {
    xdotool('windowmove', appWindow(), '40', '40');
    await waitFor(() => geometry().x === 40, 5000, 'the window at 40,40');
    const start = geometry();
    const button = await centreOf(run.app, '[data-button="swap"]');
    await drag(button.x, button.y, 120, 80);
    assert.deepEqual(geometry(), start, 'a button press does not drag');

    const title = await centreOf(run.app, '.app-title');
    await drag(title.x, title.y, 120, 80);
    await waitFor(() => geometry().x !== start.x, 5000, 'the window to move');
    const moved = geometry();
    assert.ok(
      Math.abs(moved.x - start.x - 120) <= 8 && Math.abs(moved.y - start.y - 80) <= 8,
      JSON.stringify({ start, moved }),
    );
    assert.equal(moved.width, start.width);
  });

  test('dragging the bottom-right corner resizes the window', async () => {
    // room on the screen below and right of the corner
    xdotool('windowmove', appWindow(), '0', '0');
    await waitFor(() => geometry().x === 0, 5000, 'the window at 0,0');
    const start = geometry();
    await drag(start.width - 3, start.height - 3, 150, 60);
    await waitFor(() => geometry().width !== start.width, 5000, 'the window to resize');
    const sized = geometry();
    assert.ok(Math.abs(sized.width - start.width - 150) <= 8, JSON.stringify({ start, sized }));
    assert.ok(Math.abs(sized.height - start.height - 60) <= 8, JSON.stringify({ start, sized }));
    assert.equal(sized.x, start.x);
    // the page follows: the frame fills the new size
    const inner = await run.app.exec('return [innerWidth, innerHeight];');
    assert.deepEqual(inner, [sized.width, sized.height]);
  });

  test('a quick click on the title or a corner leaves the window where it is', async () => {
    xdotool('windowmove', appWindow(), '40', '40');
    await waitFor(() => geometry().x === 40, 5000, 'the window at 40,40');
    const start = geometry();
    const title = await centreOf(run.app, '.app-title');
    for (const [x, y] of [
      [title.x, title.y],
      [1, 1],
    ]) {
      // press and release in one go: the page's request arrives after the release
      xdotool('mousemove', '--window', appWindow(), String(Math.round(x)), String(Math.round(y)));
      xdotool('click', '1');
      await sleep(300);
      xdotool('mousemove', '--window', appWindow(), '300', '250');
      await sleep(400);
      assert.deepEqual(geometry(), start, `after a click at ${x},${y}`);
    }
  });

  test('the editor and the chat share the room as laid out, and the splitter drags either way round', async () => {
    const widths = () =>
      run.app
        .exec(`const w = (s) => Math.round(document.querySelector(s).getBoundingClientRect().width);
        return { panels: w('.panels-container'), editor: w('.editor-wrapper'), chat: w('.chat-wrapper'),
          first: document.querySelector('.panel-wrapper.first')?.classList.contains('editor-wrapper') };`);
    const toggle = await centreOf(run.app, '[data-button="editor"]');
    await clickIn(run.app, toggle.x, toggle.y);
    await waitFor(
      () => run.app.exec(`return !!document.querySelector('.panels-container.split');`),
      10000,
      'the editor beside the chat',
    );
    // the chat's own content (its start screen's hint line) takes none of the editor's 60 %
    const shown = await widths();
    assert.ok(Math.abs(shown.editor - Math.floor(shown.panels * 0.6)) <= 2, JSON.stringify(shown));

    for (const swapped of [false, true]) {
      if (swapped) {
        const swap = await centreOf(run.app, '[data-button="swap"]');
        await clickIn(run.app, swap.x, swap.y);
        await waitFor(async () => !(await widths()).first, 10000, 'the chat first');
      }
      const before = await widths();
      const handle = await centreOf(run.app, '.resize-handle.vertical');
      // to the right: the editor grows while it is on the left, and shrinks once it is on the right
      await drag(handle.x, handle.y, 80, 0);
      const after = await widths();
      assert.ok(
        Math.abs(after.editor - before.editor - (swapped ? -80 : 80)) <= 4 && after.chat >= 200,
        JSON.stringify({ swapped, before, after }),
      );
    }
  });

  test('a right click opens no native menu', async () => {
    const before = visibleWindows();
    const g = geometry();
    const at = await centreOf(run.app, '.panels-container');
    xdotool('mousemove', String(g.x + at.x), String(g.y + at.y));
    xdotool('click', '3');
    await sleep(800);
    assert.equal(visibleWindows(), before);
    xdotool('key', 'Escape');
  });

  test('editing .wrenhaven/config.yml shows the reload toast', async () => {
    const project = join(run.root, 'proj');
    mkdirSync(join(project, '.wrenhaven'), { recursive: true });
    const config = join(project, '.wrenhaven', 'config.yml');
    writeFileSync(config, 'agent:\n  maxSteps: 12\n');
    // open the folder through the sessions panel's add-project button and the GTK chooser
    await run.app
      .exec(`document.querySelector('[data-activity="sessions"]').classList.contains('active') ||
      document.querySelector('[data-activity="sessions"]').click(); return true;`);
    await openFolderThroughDialog(run.app, project);
    await waitFor(
      () => run.app.exec(`return document.querySelector('.workspace-name')?.textContent;`),
      20000,
      'the project',
    );
    // the opening itself announces nothing
    await sleep(4000);
    assert.equal(await run.app.exec(`return !!document.querySelector('.toast-message');`), false);
    writeFileSync(config, 'agent:\n  maxSteps: 40\n');
    await waitFor(
      () =>
        run.app.exec(
          `return document.querySelector('.toast-message')?.textContent === '配置已重新加载';`,
        ),
      15000,
      'the reload toast',
    );
  });
});

async function openFolderThroughDialog(app, folder) {
  const addButton = await app.exec(`const b = [...document.querySelectorAll('button')].find((e) =>
      /添加项目|打开文件夹/.test(e.title || e.textContent));
    if (!b) return false; b.click(); return true;`);
  assert.ok(addButton, 'a button that opens a folder');
  await chooseInFileDialog('^选择工作区文件夹$', `${folder}/`);
}

describe('connection, theme and close', () => {
  test('the status says 连接失败 when no back end can start', async () => {
    const run = await launch({
      prefix: 'wh-e2e-shell-nobackend-',
      env: { PATH: '/usr/bin:/bin' },
    });
    try {
      await waitFor(async () => (await statusText(run.app)) === '连接失败', 60000, '连接失败');
      const tip = await run.app.exec(`return document.querySelector('.status-connection').title;`);
      assert.equal(tip, '后端连接失败: 未找到 wrenhaven 命令或 wrenhaven-cli.jar，请先安装 CLI');
    } finally {
      await run.close();
    }
  });

  test('the theme survives a restart; ✕ closes the window and stops the back end', async () => {
    const run = await launch({ prefix: 'wh-e2e-shell-theme-' });
    try {
      await waitFor(async () => (await statusText(run.app)) === '已连接', 60000, '已连接');
      const first = await run.app.exec(`return document.documentElement.dataset.theme;`);
      await run.app.exec(`document.querySelector('.theme-toggle').click(); return true;`);
      const flipped = first === 'dark' ? 'light' : 'dark';
      assert.equal(await run.app.exec(`return document.documentElement.dataset.theme;`), flipped);
      await run.restart();
      await waitFor(
        () => run.app.exec('return !!document.querySelector(".status-bar");'),
        20000,
        'the frame',
      );
      assert.equal(await run.app.exec(`return document.documentElement.dataset.theme;`), flipped);
      await waitFor(async () => (await statusText(run.app)) === '已连接', 60000, '已连接 again');

      await fitWindow(1280, 800);
      const close = await centreOf(run.app, '.window-btn.close');
      const g = geometry();
      xdotool('mousemove', String(g.x + close.x), String(g.y + close.y));
      await sleep(300);
      shot(`frame-${flipped}-close-hover`);
      xdotool('click', '1');
      await waitFor(
        async () => {
          try {
            xdotool('search', '--onlyvisible', '--class', '^wrenhaven-desktop$');
            return false;
          } catch {
            return true;
          }
        },
        15000,
        'the window to close',
      );
      await waitFor(
        async () => {
          try {
            await fetch('http://127.0.0.1:4808/version');
            return false;
          } catch {
            return true;
          }
        },
        15000,
        'the back end to stop',
      );
    } finally {
      await run.close().catch(() => undefined);
    }
  });
});
