// See run. A repository of --files committed files, every one then changed in the work tree;
// the panel is opened with real input and the longest gap between animation frames is taken
// from the click until every group is painted, and then over --poll-seconds of 5 s polls.
import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { clickIn, launch } from '../../tests/e2e/harness.mjs';
import { centreOf, openProjectAtStart } from '../../tests/e2e/seed-project.mjs';
import { waitFor } from '../../tests/e2e/webdriver.mjs';

const { values } = parseArgs({
  options: {
    files: { type: 'string', default: '5000' },
    'poll-seconds': { type: 'string', default: '16' },
  },
});
const FILES = Number(values.files);
const POLL_SECONDS = Number(values['poll-seconds']);

const gitEnv = { ...process.env, GIT_CONFIG_NOSYSTEM: '1', GIT_CONFIG_GLOBAL: '/dev/null' };
const git = (cwd, ...args) => execFileSync('git', args, { cwd, env: gitEnv, encoding: 'utf8' });

const run = await launch({ prefix: 'wh-bench-git-panel-' });
try {
  const project = join(run.root, 'many-changes');
  mkdirSync(join(project, 'src'), { recursive: true });
  git(project, 'init', '-q', '-b', 'main');
  for (let i = 0; i < FILES; i++) writeFileSync(join(project, 'src', `file-${i}.ts`), 'one\n');
  git(project, 'add', '-A');
  git(project, '-c', 'user.name=B', '-c', 'user.email=b@example.com', 'commit', '-q', '-m', 'base');
  for (let i = 0; i < FILES; i++) writeFileSync(join(project, 'src', `file-${i}.ts`), 'two\n');
  await openProjectAtStart(run, project, 'many-changes');
  await waitFor(
    () => run.app.exec(`return !!document.querySelector('[data-button="git"]');`),
    60000,
    'the title bar',
  );

  // Frame gaps from now on, kept in the page.
  await run.app.exec(`
    const gaps = (window.__gitBench = { max: 0, last: performance.now(), since: performance.now() });
    const frame = () => {
      const now = performance.now();
      gaps.max = Math.max(gaps.max, now - gaps.last);
      gaps.last = now;
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);`);
  const reset = () =>
    run.app.exec(`Object.assign(window.__gitBench, { max: 0, last: performance.now() });`);
  const longest = () => run.app.exec(`return window.__gitBench.max;`);

  const { x, y } = await centreOf(run.app, '[data-button="git"]');
  await reset();
  const clicked = Date.now();
  await clickIn(run.app, x, y);
  await waitFor(
    () =>
      run.app.exec(
        `return document.querySelector('.file-group .group-count')?.textContent === arguments[0];`,
        [String(FILES)],
      ),
    120000,
    'the changed files in the panel',
  );
  // two more frames: what was rendered is painted
  await run.app.execAsync(
    `requestAnimationFrame(() => requestAnimationFrame(() => arguments[0]()));`,
  );
  const open = { ms: Date.now() - clicked, gap: await longest() };
  const rows = await run.app.exec(`return document.querySelectorAll('.git-file-item').length;`);

  await reset();
  await new Promise((done) => setTimeout(done, POLL_SECONDS * 1000));
  const poll = await longest();

  console.log(`git panel, ${FILES} changed files (${rows} rows in the page)`);
  console.log(`  open until painted: ${open.ms} ms, longest frame gap ${open.gap.toFixed(0)} ms`);
  console.log(`  ${POLL_SECONDS} s of polls: longest frame gap ${poll.toFixed(0)} ms`);
} finally {
  await run.close();
}
