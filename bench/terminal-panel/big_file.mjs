// The file both terminal benchmarks cat: numbered lines of about `mb` MB, then a marker line
// whose arrival on screen ends the timing. Returns the file's size in bytes.
import { writeFileSync } from 'node:fs';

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
