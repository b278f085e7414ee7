// The terminal panel in the real window: a real shell in the project folder, typed into with
// the keyboard, following the window's size, ending and starting afresh.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import {
  appWindow,
  click,
  clickIn,
  key,
  launch,
  shot,
  type,
} from "./harness.mjs";
import { centreOf, openProjectAtStart } from "./seed-project.mjs";
import { waitFor } from "./webdriver.mjs";

describe("terminal panel", () => {
  let run;
  let project;
  const exec = (script, args) => run.app.exec(script, args);
  // What the emulator shows, one text per row.
  const screen = () =>
    exec(`const b = document.querySelector(".terminal-body").wrenhavenTerminal.buffer.active;
      const lines = [];
      for (let i = 0; i < b.length; i++) {
        const line = b.getLine(i);
        const text = line.translateToString(true);
        if (line.isWrapped && lines.length) lines[lines.length - 1] += text;
        else lines.push(text);
      }
      return lines;`);
  const shown = async () => (await screen()).join("\n");
  // a timeout says what the terminal showed, which is most of what there is to know
  const until = (what, check, ms = 15000) =>
    waitFor(check, ms, what).catch(async (error) => {
      const rows = await shown().catch(() => "(no terminal)");
      throw new Error(
        `${error.message}; the terminal shows:\n${rows.trimEnd()}`,
      );
    });
  const focusTerminal = async () => {
    const { x, y } = await centreOf(run.app, ".terminal-body");
    await clickIn(run.app, x, y);
  };
  const typeLine = async (text) => {
    await focusTerminal();
    type(text + "\n");
  };

  before(async () => {
    run = await launch({ prefix: "wh-e2e-term-", env: { PS1: "wh$ " } });
    project = join(run.root, "项目 folder");
    mkdirSync(project);
    await openProjectAtStart(run, project, "项目 folder");
    await until("the title bar", () =>
      exec(`return !!document.querySelector('[data-button="terminal"]');`),
    );
    // The terminal starts in the folder that is active when it first shows.
    await until("the project active", () =>
      exec(
        `return [...document.querySelectorAll('.project-root-header.active .project-root-name')]
          .some((name) => name.title === arguments[0]);`,
        [project],
      ),
    );
    const { x, y } = await centreOf(run.app, '[data-button="terminal"]');
    click(x, y);
    await until("a prompt", async () => /\$ ?$/m.test(await shown()));
  });

  after(async () => {
    await run?.close();
  });

  test("runs what is typed, in the project folder", async () => {
    await typeLine("echo wh-$((6*7))");
    await until("the answer", async () => (await screen()).includes("wh-42"));
    await typeLine("pwd");
    await until("the folder", async () => (await screen()).includes(project));
    shot("terminal-dark");
  });

  test("a large burst reaches the page whole and in order", async () => {
    // Large batches take another road to the page than small ones.
    await exec(`window.__whBurst = '';
      window.__WRENHAVEN_INTERNALS__.listen('terminal-output', (text) => (window.__whBurst += text))
        .then((id) => (window.__whBurstId = id));`);
    await typeLine(`seq -f '行 %g' 1 60000; echo burst-$((6*7))`);
    await until(
      "the end of the burst",
      async () => (await screen()).includes("burst-42"),
      60000,
    );
    const check = await exec(`let want = '';
      for (let i = 1; i <= 60000; i++) want += '行 ' + i + '\\r\\n';
      const got = window.__whBurst;
      return { whole: got.includes(want), length: got.length, want: want.length };`);
    assert.ok(
      check.whole,
      `got ${check.length} characters, want at least ${check.want}`,
    );
    await exec(`window.__WRENHAVEN_INTERNALS__.unlisten('terminal-output', window.__whBurstId);
      window.__whBurst = '';`);
  });

  test("a flood of yes leaves the page drawing, and Ctrl+C stops it at once", async () => {
    // The longest time between two frames of the page while the flood runs.
    await exec(`const probe = { on: true, last: 0, max: 0 };
      window.__whFrames = probe;
      const tick = (now) => {
        if (!probe.on) return;
        if (probe.last) probe.max = Math.max(probe.max, now - probe.last);
        probe.last = now;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);`);
    await typeLine("yes");
    await until(
      "the flood",
      async () => (await screen()).filter((r) => r === "y").length > 10,
    );
    await new Promise((r) => setTimeout(r, 6000));
    const longest = await exec(
      `window.__whFrames.on = false; return window.__whFrames.max;`,
    );
    console.log(`longest frame gap during yes: ${longest.toFixed(0)} ms`);
    const sent = Date.now();
    key("ctrl+c");
    const cursorRow = () =>
      exec(`const b = document.querySelector(".terminal-body").wrenhavenTerminal.buffer.active;
        return b.getLine(b.baseY + b.cursorY).translateToString(true);`);
    await until(
      "the prompt after Ctrl+C",
      async () => (await cursorRow()).trim() === "wh$",
      10000,
    );
    const stopped = Date.now() - sent;
    console.log(`Ctrl+C to the prompt: ${stopped} ms`);
    // Generous for a loaded machine; a flood used to hold frames back for most of a second.
    assert.ok(
      longest < 300,
      `the page drew no frame for ${longest.toFixed(0)} ms`,
    );
    assert.ok(stopped < 2000, `the prompt came ${stopped} ms after Ctrl+C`);
    const rows = (await screen()).filter((r) => r !== "");
    const flood = rows.slice(
      0,
      rows.findIndex((r) => r.includes("^C")),
    );
    assert.ok(
      flood.length > 10 && flood.every((r) => r === "y" || r.startsWith("wh$")),
      "only y",
    );
    await typeLine("echo after-$((3*4))");
    await until("the shell answers again", async () =>
      (await screen()).includes("after-12"),
    );
  });

  test("the shell follows the size of the window", async () => {
    let asked = 0;
    const sttySize = async () => {
      const marker = `size-${++asked}`;
      await typeLine(`echo ${marker} $(stty size)`);
      const pattern = new RegExp(`^${marker} (\\d+) (\\d+)$`);
      let found;
      await until(
        marker,
        async () =>
          (found = (await screen()).map((r) => pattern.exec(r)).find(Boolean)),
      );
      return [Number(found[1]), Number(found[2])];
    };
    const emulatorRows = () =>
      exec(
        `return document.querySelectorAll('.terminal-body .xterm-rows > div').length;`,
      );
    const [rows, cols] = await sttySize();
    assert.equal(rows, await emulatorRows());
    execFileSync("xdotool", ["windowsize", appWindow(), "1240", "760"]);
    let after;
    await until(
      "a wider shell",
      async () => {
        after = await sttySize();
        return after[1] > cols;
      },
      30000,
    );
    assert.equal(after[0], await emulatorRows());
  });

  test("takes the other palette at once when the page theme changes", async () => {
    const background = () =>
      exec(
        `return document.querySelector(".terminal-body").wrenhavenTerminal.options.theme.background;`,
      );
    const toggle = async () => {
      const { x, y } = await centreOf(run.app, '[title^="切换到"]');
      click(x, y);
    };
    const before = await background();
    const other = before === "#1e1e1e" ? "#ffffff" : "#1e1e1e";
    await toggle();
    await until(
      "the other palette",
      async () => (await background()) === other,
    );
    await new Promise((r) => setTimeout(r, 300));
    shot(other === "#ffffff" ? "terminal-light" : "terminal-dark-2");
    await toggle();
    await until(
      "the first palette",
      async () => (await background()) === before,
    );
  });

  test("exit shows the closing line; restart gives a fresh shell without the old output", async () => {
    await typeLine("echo old-$((2+3)) && exit");
    await until("the closing line", async () =>
      (await screen()).includes("[终端已关闭]"),
    );
    assert.ok((await screen()).includes("old-5"));
    shot("terminal-closed");
    await centreOf(run.app, '.terminal-action[title="重启终端"]').then(
      ({ x, y }) => click(x, y),
    );
    await until("a fresh prompt", async () => {
      const text = await shown();
      return (
        /\$ ?$/m.test(text) &&
        !text.includes("old-5") &&
        !text.includes("[终端已关闭]")
      );
    });
    await typeLine("echo again-$((1+1))");
    await until("the new shell answers", async () =>
      (await screen()).includes("again-2"),
    );
    assert.ok(!(await shown()).includes("old-5"));
  });
});
