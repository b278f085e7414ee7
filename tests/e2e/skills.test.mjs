// Skills, agents and the settings dialog in the real window, with real pointer and keyboard input.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { clickIn, key, launch, pointOn, shot, type } from './harness.mjs';
import { waitFor } from './webdriver.mjs';

// The centre of the first shown element matching the selector whose text contains `text`.
function centreOf(app, selector, text = '') {
  return pointOn(
    app,
    `const [selector, text] = arguments;
     return [...document.querySelectorAll(selector)].find(
       (e) => e.offsetParent !== null && e.textContent.includes(text));`,
    [selector, text],
    { what: `${selector} "${text}"` },
  );
}

async function press(app, selector, text = '') {
  const { x, y } = await centreOf(app, selector, text);
  await clickIn(app, x, y);
}

const textOf = (app, selector) =>
  app.exec(
    `return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent).join('\\n');`,
    [selector],
  );

async function waitText(app, selector, text, what = text) {
  let seen = '';
  try {
    await waitFor(async () => (seen = await textOf(app, selector)).includes(text), 15000, what);
  } catch (error) {
    shot('skills-failure');
    throw new Error(`${error.message}; ${selector} shows ${JSON.stringify(seen.slice(0, 300))}`);
  }
}

// The general settings row as stored, once a save has reached the store.
const storedGeneral = (app) =>
  app.execAsync(
    `const done = arguments[0];
     const open = indexedDB.open('WrenHavenDB');
     open.onsuccess = () => {
       const db = open.result;
       const get = db.transaction('globalSettings').objectStore('globalSettings').get('general');
       get.onsuccess = () => { db.close(); done(get.result ? JSON.parse(get.result.value) : null); };
     };`,
  );

// Replaces a field's text by typing, as a user would.
async function retype(app, selector, text) {
  await press(app, selector);
  key('ctrl+a');
  key('BackSpace');
  type(text);
}

describe('skills, agents and settings', () => {
  let run;
  let app;
  let project;
  const skillFolder = () => join(run.root, '.wrenhaven', 'skills', '写作');

  before(async () => {
    run = await launch({ prefix: 'wh-e2e-skills-' });
    app = run.app;
    mkdirSync(skillFolder(), { recursive: true });
    writeFileSync(join(skillFolder(), 'SKILL.md'), '# 写作技能\n');
    project = join(run.root, 'project');
    mkdirSync(join(project, '.wrenhaven'), { recursive: true });
    writeFileSync(join(project, '.wrenhaven', 'config.yml'), 'agent:\n  maxSteps: 30\n');
  });

  after(async () => {
    await run?.close();
  });

  test('a global skill shows with its count, switches its marker and opens its file', async () => {
    await press(app, '.activity-bar [title="Skills"]');
    await waitText(app, '.skills-panel', '写作');
    await waitText(app, '.skills-panel .panel-header', '1/1', 'count 1/1');
    const marker = join(skillFolder(), '.disabled');

    await app.exec(`window.__warns = []; const w = console.warn;
      console.warn = (...a) => { window.__warns.push(a.map(String).join(' ')); w(...a); };`);
    await press(app, '.skills-panel .tree-checkbox');
    await waitFor(() => existsSync(marker), 10000, 'the .disabled marker').catch(async (e) => {
      const state = await app.exec(`return { warns: window.__warns,
        checked: document.querySelector('.skills-panel .tree-checkbox')?.checked,
        active: document.activeElement?.outerHTML?.slice(0, 120) };`);
      throw new Error(e.message + ' ' + JSON.stringify(state));
    });
    await waitText(app, '.skills-panel .panel-header', '0/1', 'count 0/1');
    await press(app, '.skills-panel .tree-checkbox');
    await waitFor(() => !existsSync(marker), 10000, 'the marker removed');

    await press(app, '.skills-panel .file-node', '写作');
    await press(app, '.skills-panel .file-node', 'SKILL.md');
    await waitText(app, '.monaco-editor .view-lines', '写作技能', 'the skill file in the editor');
    shot('skills-panel');
  });

  test('general settings are saved and survive a restart; the log view shows the desktop log', async () => {
    await press(app, '.activity-bar [title="设置"]');
    await waitText(app, '.settings-modal', '常规');
    const font = '.settings-modal .setting-item:nth-of-type(2) input';
    assert.equal(
      await app.exec(`return document.querySelector(arguments[0]).value;`, [font]),
      '14',
    );
    // Out of the field's limits, or no whole number: refused beside the field, nothing saved.
    for (const typed of ['1e9', '25', 'abc']) {
      await retype(app, font, typed);
      await press(app, '.settings-btn.save');
      await waitText(app, '.settings-modal .setting-error', '字体大小须为 10 到 24 之间的整数', `${typed} refused`);
    }
    shot('settings-refused');
    assert.equal((await storedGeneral(app))?.fontSize ?? 14, 14);
    await retype(app, font, '16');
    await press(app, '.settings-menu-item', '日志');
    await waitText(app, '.log-content', '[wrenhaven] Desktop app starting...', 'the desktop log');
    shot('settings-logs');
    await press(app, '.settings-btn.save');
    await waitFor(
      async () => (await storedGeneral(app))?.fontSize === 16,
      10000,
      'font size 16 stored',
    );

    // A project restored at start: its config file is watched.
    await app.execAsync(
      `const [folder, done] = arguments;
       const open = indexedDB.open('WrenHavenDB');
       open.onsuccess = () => {
         const db = open.result;
         const tx = db.transaction(['projects', 'globalSettings'], 'readwrite');
         tx.objectStore('projects').put({ id: folder, name: 'project', sortOrder: 0, addedAt: new Date().toISOString() });
         tx.objectStore('globalSettings').put({ key: 'lastActiveProject', value: JSON.stringify(folder) });
         tx.oncomplete = () => { db.close(); done(true); };
       };`,
      [project],
    );
    app = await run.restart();
    await press(app, '.activity-bar [title="设置"]');
    await waitText(app, '.settings-modal', '常规');
    // Opened before the stored settings arrived, the dialog follows them until the first edit.
    await waitFor(
      async () =>
        (await app.exec(`return document.querySelector(arguments[0]).value;`, [font])) === '16',
      10000,
      'the stored font size in the dialog',
    );
  });

  test('a provider name being typed survives a config reload; 获取模型 lists the back end models', async () => {
    await press(app, '.settings-menu-item', '模型');
    await press(app, '.mcp-add-btn', '添加供应商');
    await press(app, '.provider-add-item', '自定义');
    await retype(app, '.provider-editor .setting-item:nth-of-type(1) input', '我的供应商');

    writeFileSync(join(project, '.wrenhaven', 'config.yml'), 'agent:\n  maxSteps: 42\n');
    await waitText(app, '.toast-message', '配置已重新加载', 'the reload toast');
    assert.equal(
      await app.exec(
        `return document.querySelector('.provider-editor .setting-item:nth-of-type(1) input').value;`,
      ),
      '我的供应商',
    );

    await retype(
      app,
      '.provider-editor .setting-item:nth-of-type(3) input',
      'https://models.example/v1',
    );
    await retype(app, '.api-key-input input', 'sk-测试');
    await press(app, '.fetch-models');
    await waitText(app, '.model-selector', '已加载 2 个模型', 'the fetched models');
    const options = await app.exec(
      `return [...document.querySelectorAll('.model-selector option')].map((o) => o.value);`,
    );
    assert.deepEqual(options, ['', 'glm-4.7', 'a/b']);
    shot('settings-models');
    await press(app, '.settings-btn.save');

    await press(app, '.activity-bar [title="设置"]');
    await press(app, '.settings-menu-item', '模型');
    await waitText(app, '.provider-card', '我的供应商');
    await press(app, '.settings-btn.cancel');
  });

  test('a manual skill keeps its group beside the listed ones and after a restart', async () => {
    await press(app, '.activity-bar [title="设置"]');
    await press(app, '.settings-menu-item', 'Skills');
    await press(app, '.mcp-add-btn', '添加');
    await retype(app, '.mcp-server-card:last-child input[placeholder="my-skill"]', '手动技能');
    await press(app, '.settings-btn.save');

    await press(app, '.activity-bar [title="Skills"]');
    await waitText(app, '.skills-panel', '手动技能');
    const groups = () =>
      app.exec(`return [...document.querySelectorAll('.skill-group')].map((g) =>
        [g.querySelector('.skill-group-label').textContent,
         [...g.querySelectorAll('.file-name')].map((n) => n.textContent)]);`);
    await waitFor(async () => (await groups()).length === 2, 10000, 'two groups');
    assert.deepEqual(await groups(), [
      ['全局', ['写作']],
      ['项目', ['手动技能']],
    ]);
    // Its path is empty: the switch changes the settings only, never a marker in a folder.
    const boxes = '.skills-panel .skill-group:nth-of-type(2) .tree-checkbox';
    await press(app, boxes);
    await waitText(app, '.skills-panel .panel-header', '1/2', 'count 1/2');
    assert.equal(existsSync(join(process.cwd(), '.disabled')), false);

    app = await run.restart();
    // The restored project shows the explorer first.
    await centreOf(app, '.activity-btn.active[title="项目管理"]');
    await press(app, '.activity-bar [title="Skills"]');
    await waitFor(async () => (await groups()).length === 2, 15000, 'two groups after a restart');
    assert.deepEqual(await groups(), [
      ['全局', ['写作']],
      ['项目', ['手动技能']],
    ]);
  });
});
