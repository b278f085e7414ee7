// A large TypeScript source of about the given size: one short function per line, with some
// text outside Latin-1 so the page holds it as two-byte text, as it would a real file.
export function bigSource(bytes) {
  const lines = ['// wrenhaven_editor_bench'];
  let size = lines[0].length + 1;
  for (let i = 0; size < bytes; i += 1) {
    const line = `export function handler${i}(input: number): string { return String(input * ${i}) + "值${i % 97}"; }`;
    lines.push(line);
    size += Buffer.byteLength(line) + 1;
  }
  return `${lines.join('\n')}\n`;
}
