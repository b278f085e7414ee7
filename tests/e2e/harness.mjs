// Shared helpers for end-to-end tests. The API, kept small:
//
//   const run = await launch({ prefix?, chatModelYaml?, env?, args? })
//       An isolated home (own HOME and XDG folders, the stand-in back end as "wrenhaven" on PATH),
//       WebKitWebDriver and the application, waited for until the page's bridge is up.
//       run.app      the session: exec, execAsync, invoke(cmd, args) -> {ok, value|error}
//       run.root     the home folder (a scratch place for the test's files)
//       run.restart()  ends the session and starts the application again in the same home
//       run.close()  ends the session, the driver's whole process group and removes the home
//   shot(name)       the whole X display as tests/e2e/artifacts/<name>.png; returns the path
//   appWindow()      the application's X window id (xdotool)
//   move(x, y), click(x, y, { button = 1, repeat = 1 }), key(...keys), type(text)
//       real pointer and keyboard input at coordinates inside the application window (CSS pixels
//       of the page); keys in xdotool names ("ctrl+s", "Return"); type() takes any Unicode text.
//   await clickIn(app, x, y, options?)
//       click(), returning once the page has seen the release: use it before keys.
//   await pointOn(app, find, args?, { what?, left?, timeout? })
//       where to press an element, once a press there lands on it: `find` is a script body that
//       returns the element (given args); the point is its centre, or `left` px in from its left.
//   await chooseInFileDialog(title, path)
//       the GTK chooser whose title matches `title` (a regular expression), opened by the test:
//       the path typed into its location bar and chosen; a path ending in "/" chooses a folder.
//
// Every test file runs in its own process; whatever it started is ended when it exits.
import { execFileSync } from 'node:child_process';
import { makeHome } from './fixture-env.mjs';
import { shot, sleep, startApp, startDriver, waitFor } from './webdriver.mjs';

export { shot };

export async function launch({ prefix = 'wh-e2e-', chatModelYaml, env = {}, args } = {}) {
  const home = makeHome(prefix, { chatModelYaml });
  let driver;
  let app;
  try {
    driver = await startDriver({ ...home.env, ...env });
    app = await startApp(driver, args);
  } catch (error) {
    await driver?.stop();
    home.remove();
    throw error;
  }
  const run = {
    app,
    driver,
    home,
    root: home.root,
    async restart() {
      await run.app.end();
      run.app = await startApp(driver, args);
      return run.app;
    },
    async close() {
      await run.app.end();
      await driver.stop();
      home.remove();
    },
  };
  return run;
}

const xdotool = (...args) =>
  execFileSync('xdotool', args, { encoding: 'utf8', timeout: 10000 }).trim();

// The main window is the first one the application mapped (dialogs come later).
export function appWindow() {
  const ids = xdotool('search', '--sync', '--onlyvisible', '--class', '^wrenhaven-desktop$')
    .split('\n')
    .map(Number)
    .sort((a, b) => a - b);
  return String(ids[0]);
}

export function move(x, y) {
  xdotool('mousemove', '--window', appWindow(), String(Math.round(x)), String(Math.round(y)));
}

export function click(x, y, { button = 1, repeat = 1 } = {}) {
  move(x, y);
  xdotool('click', '--repeat', String(repeat), String(button));
}

// A click the page has taken in before the call returns. The web view passes pointer and key
// events to the page on queues of their own, so on a busy machine keys sent right after a bare
// click can reach the page first (and type where the caret was before the click).
export async function clickIn(app, x, y, options = {}) {
  const seen = () =>
    app.exec(`if (window.__whReleases === undefined) {
        window.__whReleases = 0;
        addEventListener('mouseup', () => window.__whReleases++, true);
      }
      return window.__whReleases;`);
  const before = await seen();
  click(x, y, options);
  const after = before + (options.repeat ?? 1);
  await waitFor(
    async () => (await seen()) >= after,
    15000,
    `the page to take the click at ${x},${y}`,
  );
}

// Without a window manager the window is focused by hand before keys go to it.
function focus() {
  xdotool('windowfocus', '--sync', appWindow());
}

export function key(...keys) {
  focus();
  xdotool('key', '--clearmodifiers', ...keys);
}

// xdotool binds a character missing from the keymap for one keystroke and unbinds it at once,
// which the window sometimes reads too late; such characters get a keycode of their own from a
// small rotating pool instead (keys no test uses), bound before the keystroke and left bound.
const scratchKeycodes = [248, 249, 250, 251, 252, 253, 254, 255];
let nextScratch = 0;
const pause = (ms) => Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);

export function type(text) {
  focus();
  for (const piece of text.match(/[\x20-\x7e]+|[^\x20-\x7e]/gu) ?? []) {
    if (/^[\x20-\x7e]/.test(piece)) {
      xdotool('type', '--delay', '20', '--', piece);
      continue;
    }
    const named = { '\n': 'Return', '\t': 'Tab' }[piece];
    const keysym = named ?? `U${piece.codePointAt(0).toString(16).toUpperCase().padStart(4, '0')}`;
    const keycode = scratchKeycodes[nextScratch++ % scratchKeycodes.length];
    execFileSync('xmodmap', ['-e', `keycode ${keycode} = ${keysym} ${keysym}`], { timeout: 10000 });
    pause(30);
    xdotool('key', '--clearmodifiers', keysym);
  }
}

// A point is only worth pressing once the page has laid the element out and nothing covers it:
// a button shown on hover has no box, or is not hit, until the page has seen the pointer arrive,
// and a press computed from an empty box lands on the window's top-left corner (its resize edge).
// The first box of an inline element is used, so a link broken over two lines is still hit.
export async function pointOn(app, find, args = [], { what = find, left, timeout = 15000 } = {}) {
  const locate = () =>
    app.exec(
      `const [args, left] = arguments;
       const el = (function () { ${find} }).apply(null, args);
       if (!el || !el.isConnected) return null;
       const r = el.getClientRects()[0];
       if (!r || r.width === 0 || r.height === 0) return null;
       const x = r.left + (left === null ? r.width / 2 : Math.min(left, r.width / 2));
       const y = r.top + r.height / 2;
       const hit = document.elementFromPoint(x, y);
       // a label the pointer passes through (a title on the drag area) is pressed via its holder
       const through = getComputedStyle(el).pointerEvents === 'none';
       return hit && (el.contains(hit) || (through && hit.contains(el))) ? { x, y } : null;`,
      [args, left ?? null],
    );
  try {
    return await waitFor(locate, timeout, what);
  } catch {
    throw new Error(`nothing drawn where a press would land on ${what}`);
  }
}

// The same for the first element matching a selector (and, given `text`, whose trimmed text is it).
export function pointOnSelector(app, selector, { text, ...options } = {}) {
  return pointOn(
    app,
    `const [selector, text] = arguments;
     return [...document.querySelectorAll(selector)].find(
       (e) => text === null || e.textContent.trim() === text);`,
    [selector, text ?? null],
    { what: text === undefined ? selector : `${selector} "${text}"`, ...options },
  );
}

function visibleWindows(title) {
  try {
    return xdotool('search', '--onlyvisible', '--name', title).split('\n').filter(Boolean);
  } catch {
    return [];
  }
}

export async function chooseInFileDialog(title, path) {
  const main = appWindow();
  const dialog = await waitFor(
    () => visibleWindows(title).find((id) => id !== main),
    15000,
    `the chooser ${title}`,
  );
  // Without a window manager the chooser takes the keyboard only after a click into it: the
  // "Home" place of its sidebar, which also leaves the recent-files view.
  xdotool('windowfocus', '--sync', dialog);
  const g = xdotool('getwindowgeometry', '--shell', dialog);
  const top = Number(g.match(/^Y=(-?\d+)$/m)[1]);
  const left = Number(g.match(/^X=(-?\d+)$/m)[1]);
  xdotool('mousemove', String(left + 57), String(top + 70));
  xdotool('click', '1');
  await sleep(800);
  xdotool('key', '--clearmodifiers', 'ctrl+l');
  await sleep(300);
  xdotool('type', '--delay', '10', path);
  await sleep(800);
  // drops what the location bar's completion added after the typed text
  xdotool('key', 'Delete');
  xdotool('key', 'Return');
  if (path.endsWith('/')) {
    // a folder: entered with the first Return, chosen with the second
    await sleep(1000);
    xdotool('key', 'Return');
  }
  await waitFor(() => !visibleWindows(title).includes(dialog), 10000, 'the chooser to close');
}
