// The file the benchmark cats (numbered lines of about `mb` MB, then a marker line whose arrival
// on screen ends the timing), and the panel opened at its prompt.
import { writeFileSync } from 'node:fs';
import { centreOf } from '../../tests/e2e/seed-project.mjs';
import { click } from '../../tests/e2e/harness.mjs';
import { waitFor } from '../../tests/e2e/webdriver.mjs';

// Opens the terminal panel from the title bar and waits for the shell's prompt (PS1 "wh$ ").
export async function openTerminalAtPrompt(app) {
  await waitFor(
    () => app.exec(`return !!document.querySelector('[data-button="terminal"]');`),
    30000,
    'the title bar',
  );
  const { x, y } = await centreOf(app, '[data-button="terminal"]');
  click(x, y);
  await waitFor(
    () =>
      app.exec(`const t = document.querySelector('.terminal-body')?.wrenhavenTerminal;
      return !!t && t.buffer.active.getLine(t.buffer.active.cursorY + t.buffer.active.baseY)?.translateToString().includes('wh$');`),
    30000,
    'the prompt',
  );
}

// Returns the file's size in bytes.
export function writeLinesFile(file, mb, marker) {
  const line = 'lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor';
  const lines = [];
  let size = 0;
  for (let i = 0; size < mb * 1e6; i++) {
    const text = `${String(i).padStart(8, '0')} ${line}\n`;
    lines.push(text);
    size += text.length;
  }
  lines.push(marker + '\n');
  writeFileSync(file, lines.join(''));
  return size + marker.length + 1;
}
