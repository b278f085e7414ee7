import { describe, expect, it } from 'vitest';

// Which folder of the page may not import what. Components reach the shell through services
// only, never through the bridge (nor the platform index, which re-exports it); hooks hold
// state and draw nothing, so they import no components.
interface Rule {
  files: (module: string) => boolean;
  forbidden: (target: string) => boolean;
}

const inside = (folder: string) => (module: string) => module.startsWith(folder + '/');

const RULES: Rule[] = [
  {
    files: (module) => inside('components')(module) || module === 'App',
    forbidden: (target) => target === 'platform/bridge' || target === 'platform',
  },
  {
    files: inside('hooks'),
    forbidden: (target) => target === 'components' || inside('components')(target),
  },
];

interface Import {
  specifier: string;
  // the imported names, or null for the whole module (`* as`, a default, a side effect)
  names: string[] | null;
}

const STATEMENT =
  /^[ \t]*(?:import|export)\s+(?:type\s+)?([\w$*\s{},]*?)\s*from\s*['"]([^'"]+)['"]|^[ \t]*import\s*['"]([^'"]+)['"]|\bimport\(\s*['"]([^'"]+)['"]\s*\)/gm;

function importsOf(source: string): Import[] {
  const found: Import[] = [];
  for (const [, clause, from, bare, dynamic] of source.matchAll(STATEMENT)) {
    if (from === undefined) {
      found.push({ specifier: bare ?? dynamic, names: null });
      continue;
    }
    const named = /^\{([^}]*)\}$/.exec(clause.trim());
    const names = named?.[1]
      .split(',')
      .map(
        (item) =>
          item
            .trim()
            .replace(/^type\s+/, '')
            .split(/\s+/)[0],
      )
      .filter(Boolean);
    found.push({ specifier: from, names: names ?? null });
  }
  return found;
}

// A relative specifier as a module of src/, without extension or `/index`; packages stay as
// they are.
function resolve(module: string, specifier: string): string {
  if (!specifier.startsWith('.')) return specifier;
  const parts = module.split('/').slice(0, -1);
  for (const part of specifier.split('/')) {
    if (part === '..') parts.pop();
    else if (part !== '.') parts.push(part);
  }
  return parts
    .join('/')
    .replace(/\.tsx?$/, '')
    .replace(/\/index$/, '');
}

const sources = import.meta.glob(['./**/*.{ts,tsx}', '!./**/*.test.{ts,tsx}', '!./test/**'], {
  query: '?raw',
  import: 'default',
  eager: true,
}) as Record<string, string>;

function violations(files: Record<string, string>): string[] {
  const found: string[] = [];
  for (const [path, source] of Object.entries(files)) {
    const module = path.replace(/^\.\//, '').replace(/\.tsx?$/, '');
    for (const rule of RULES.filter((r) => r.files(module))) {
      for (const { specifier } of importsOf(source)) {
        const target = resolve(module, specifier);
        if (!rule.forbidden(target)) continue;
        found.push(`${module} imports ${target}`);
      }
    }
  }
  return found;
}

describe('the page layers', () => {
  it('reads every kind of import statement', () => {
    const cases: [string, Import[]][] = [
      [
        "import { a, type B, c as d } from '../x';",
        [{ specifier: '../x', names: ['a', 'B', 'c'] }],
      ],
      ["import {\n  a,\n  b,\n} from './y';", [{ specifier: './y', names: ['a', 'b'] }]],
      ["import type { T } from './t';", [{ specifier: './t', names: ['T'] }]],
      ["import * as p from '../p';", [{ specifier: '../p', names: null }]],
      ["import D, { e } from './d';", [{ specifier: './d', names: null }]],
      ["export * from './bridge';", [{ specifier: './bridge', names: null }]],
      ["export { f } from './f';", [{ specifier: './f', names: ['f'] }]],
      ["import './side.css';", [{ specifier: './side.css', names: null }]],
      ["const m = await import('./lazy');", [{ specifier: './lazy', names: null }]],
      ["const text = 'import { x } from nowhere';", []],
    ];
    for (const [source, expected] of cases) expect(importsOf(source), source).toEqual(expected);
  });

  it('finds a forbidden import wherever it is written', () => {
    expect(
      violations({
        './components/a/A.tsx': "import { invoke } from '../../platform/bridge';",
        './components/a/B.tsx': "import { path } from '../../platform';",
        './components/a/D.ts': "import { opener } from '../../platform/opener';",
        './App.tsx': "import { isNativeHost } from './platform/bridge';",
        './hooks/useA.ts': "import type { T } from '../components/a/A';",
        './hooks/useB.ts': "import { x } from '../services/x';",
        './services/s.ts': "import { invoke } from '../platform/bridge';",
      }),
    ).toEqual([
      'components/a/A imports platform/bridge',
      'components/a/B imports platform',
      'App imports platform/bridge',
      'hooks/useA imports components/a/A',
    ]);
  });

  it('holds in every file of the page', () => {
    expect(Object.keys(sources).length).toBeGreaterThan(100);
    expect(violations(sources)).toEqual([]);
  });
});
