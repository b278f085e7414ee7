// Keys for the benchmarks through send_keys (built by bench/editor/run into WH_SEND_KEYS).
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';

// One X connection for every key; see send_keys.c. `watch` is a rectangle of the window
// ({ x, y, w, h } in its pixels) whose first change after the press is when the key shows.
export function keySender() {
  const child = spawn(process.env.WH_SEND_KEYS, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: child.stdout });
  const waiting = [];
  lines.on('line', (line) => waiting.shift()?.(line));
  return {
    press(name, window, watch) {
      return new Promise((resolve, reject) => {
        waiting.push((line) => {
          const [sent, shown] = line.split(' ').map(Number);
          if (Number.isNaN(sent)) reject(new Error(line));
          else resolve({ sent: sent / 1000, shown: shown ? shown / 1000 : NaN });
        });
        const rect = watch
          ? ` 0x${Number(window).toString(16)} ${[watch.x, watch.y, watch.w, watch.h].map(Math.round).join(' ')}`
          : '';
        child.stdin.write(`${name}${rect}\n`);
      });
    },
    close: () => child.stdin.end(),
  };
}
