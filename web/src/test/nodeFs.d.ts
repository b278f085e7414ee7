// Tests read a few source files as they are; the page itself never imports Node modules.
declare module 'node:fs' {
  export function readFileSync(path: string, encoding: 'utf8'): string;
}
