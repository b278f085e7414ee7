// Opening a file in the running application as a user does: the editor shown with the title
// bar's button, then 文件 → 打开文件... and the GTK chooser's location bar.
import { chooseInFileDialog, click, pointOn } from './harness.mjs';
import { sleep, waitFor } from './webdriver.mjs';

export async function showEditor(app) {
  await app.exec(`const b = [...document.querySelectorAll('.titlebar-btn')].find((e) =>
      e.title === '显示/隐藏编辑器');
    if (!b.classList.contains('active')) b.click();`);
  await waitFor(
    () => app.exec(`return !!document.querySelector('.editor-panel');`),
    10000,
    'the editor',
  );
}

async function chooseInDialog(app, entry, title, path) {
  await app.exec(
    `[...document.querySelectorAll('.menu-trigger')].find((e) => e.textContent === '文件').click();`,
  );
  await waitFor(
    () =>
      app.exec(
        `const item = [...document.querySelectorAll('.dropdown-item')].find((e) =>
          e.textContent.startsWith(arguments[0]));
        if (!item) return false; item.click(); return true;`,
        [entry],
      ),
    5000,
    'the menu entry',
  );
  await chooseInFileDialog(title, path);
  // a menu left open would take the next click
  await app.exec(`if (document.querySelector('.dropdown-menu'))
      document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));`);
}

// A real click on the row of the path in the explorer, after its folders inside the project.
export async function openFromExplorer(run, project, path) {
  // the project's own row first, unless its tree is already shown
  const header = await pointOn(
    run.app,
    `return [...document.querySelectorAll('.project-root-name')].find((n) => n.title === arguments[0]);`,
    [project],
    { what: 'the project in the explorer', left: 10, timeout: 20000 },
  );
  const open = await run.app.exec(
    `const name = [...document.querySelectorAll('.project-root-name')].find((n) => n.title === arguments[0]);
     return !!name.closest('.project-root').querySelector('.project-tree-content');`,
    [project],
  );
  if (!open) {
    click(header.x, header.y);
    await sleep(500);
  }
  const parts = path.slice(project.length + 1).split('/');
  let at = project;
  for (const part of parts) {
    at = `${at}/${part}`;
    const find = `[...document.querySelectorAll('.file-node')].find((r) => r.title === arguments[0])`;
    const row = await pointOn(run.app, `return ${find};`, [at], {
      what: `the explorer row of ${at}`,
      left: 40,
      timeout: 20000,
    });
    const expanded = await run.app.exec(`return !!${find}?.classList.contains('expanded');`, [at]);
    if (at !== path && expanded) continue;
    click(row.x, row.y);
    await sleep(300);
  }
  await waitForTab(run, path);
}

async function waitForTab(run, path) {
  await waitFor(
    () =>
      run.app.exec(
        `return [...document.querySelectorAll('.editor-tab')].some((t) => t.title === arguments[0]);`,
        [path],
      ),
    60000,
    `a tab for ${path}`,
  );
}

// The folder becomes the active project.
export async function openFolderInApp(run, folder) {
  await chooseInDialog(run.app, '打开文件夹...', '^选择工作区文件夹$', `${folder}/`);
  await waitFor(
    () => run.app.exec(`return document.querySelector('.workspace-name')?.textContent;`),
    20000,
    'the project',
  );
}

export async function openFileInApp(run, path) {
  await chooseInDialog(run.app, '打开文件...', '^打开$', path);
  await waitForTab(run, path);
}
