// A temporary home for one application run: a fake "wrenhaven" on PATH that starts the
// stand-in back end, and its own HOME and XDG folders so no run touches the user's.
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
  const runtime = join(root, 'runtime');
  mkdirSync(runtime, { mode: 0o700 });
  return {
    root,
    env: {
      HOME: root,
      XDG_DATA_HOME: join(root, 'data'),
      XDG_CONFIG_HOME: join(root, 'config'),
      XDG_CACHE_HOME: join(root, 'cache'),
      XDG_STATE_HOME: join(root, 'state'),
      XDG_RUNTIME_DIR: runtime,
      PATH: `${bin}:${process.env.PATH}`,
      SHELL: '/bin/sh',
    },
    remove: () => rmSync(root, { recursive: true, force: true }),
  };
}
