// Editing the shown file as a user does, and reading back what the page holds.
import { clickIn, key } from './harness.mjs';
import { openFileInApp, showEditor } from './editor-open.mjs';
import { sleep, waitFor } from './webdriver.mjs';

export const modelText = (app, path) =>
  app.exec(
    `const m = monaco.editor.getModels().find((m) => m.uri.scheme === 'file' && m.uri.path === arguments[0]);
     return m ? m.getValue() : null;`,
    [path],
  );

export const tabText = (app) =>
  app.exec(
    `return [...document.querySelectorAll('.editor-tab')].map((t) => t.textContent).join('|');`,
  );

// The file opened through the open-file dialog, its text shown in the editor.
export async function openInEditor(run, path) {
  // a session returns once the document has loaded, maybe before the page has drawn itself
  await waitFor(
    () =>
      run.app.exec(`return !!document.querySelector('.titlebar-btn[title="显示/隐藏编辑器"]');`),
    20000,
    'the title bar',
  );
  await showEditor(run.app);
  await openFileInApp(run, path);
  await waitFor(
    () =>
      run.app.exec(`return !!document.querySelector('.editor-content .lines-content .view-line');`),
    90000,
    'the editor text',
  );
  await waitFor(async () => (await modelText(run.app, path)) !== null, 10000, 'the model');
}

// Real pointer input on the given line of the text, then the caret to its end.
export async function clickLineEnd(app, line) {
  const lines = await app.exec(
    `const r = document.querySelector('.editor-content .lines-content .view-lines').getBoundingClientRect();
     return { x: r.left, y: r.top };`,
  );
  await clickIn(app, lines.x + 40, lines.y + 19 * (line - 1) + 9);
  key('End');
  await sleep(100);
}

export async function waitForMark(app) {
  await waitFor(async () => (await tabText(app)).includes('●'), 10000, 'the modified mark');
}
