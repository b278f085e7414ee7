// The editor loads its own AMD build from the page's origin, so its files ship with the page.
import { cpSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const outDir = process.env.WH_PAGE_OUT_DIR || join(here, '..', 'dist');
cpSync(join(here, '..', 'node_modules', 'monaco-editor', 'min', 'vs'), join(outDir, 'vs'), {
  recursive: true,
});
