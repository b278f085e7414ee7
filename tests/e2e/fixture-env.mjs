// A temporary home for one application run: a fake "wrenhaven" on PATH that starts the
// stand-in back end, and folders for website data.
import { chmodSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const fakeBackend = join(here, '..', 'fixtures', 'fake-backend.mjs');

export function makeHome(prefix, { chatModelYaml } = {}) {
  const root = mkdtempSync(join(tmpdir(), prefix));
  const bin = join(root, 'bin');
  mkdirSync(bin);
  // The launcher finds "wrenhaven" on PATH and runs it with "serve" and the port.
  writeFileSync(join(bin, 'wrenhaven'), `#!/bin/sh\nexec "${process.execPath}" "${fakeBackend}" "$@"\n`);
  chmodSync(join(bin, 'wrenhaven'), 0o755);
  if (chatModelYaml) {
    mkdirSync(join(root, '.wrenhaven'), { recursive: true });
    writeFileSync(join(root, '.wrenhaven', 'chat-model.yml'), chatModelYaml);
  }
  return {
    root,
    env: { XDG_DATA_HOME: join(root, 'data'), HOME: root, PATH: `${bin}:${process.env.PATH}`, SHELL: '/bin/sh' },
    remove: () => rmSync(root, { recursive: true, force: true }),
  };
}
