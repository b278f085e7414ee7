// The editor loads its own AMD build from the page's origin, so its files ship with the page.
import { cpSync, mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const outDir = process.env.WH_PAGE_OUT_DIR || join(here, '..', 'dist');
const vs = join(outDir, 'vs');
cpSync(join(here, '..', 'node_modules', 'monaco-editor', 'min', 'vs'), vs, { recursive: true });

// The content policy refuses the blob: workers the build would make; the page starts module
// workers from these same-origin files instead. Stable names, so the page need not know the
// build's hashed file names.
mkdirSync(join(vs, 'workers'), { recursive: true });
for (const file of readdirSync(join(vs, 'assets'))) {
  const kind = /^(\w+)\.worker-[\w-]+\.js$/.exec(file)?.[1];
  if (kind) writeFileSync(join(vs, 'workers', `${kind}.js`), `import '../assets/${file}';\n`);
}
