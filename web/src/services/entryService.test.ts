import { afterEach, expect, it } from 'vitest';
import { fakeNativeHost, removeNativeHost } from '../test/fakeNativeHost';
import { entryService, type EntryKind } from './entryService';

afterEach(removeNativeHost);

type Source = 'discovered' | 'manual';

// prettier-ignore
const switches: [kind: EntryKind, source: Source, path: string, folderExists: boolean, asks: unknown[] | null][] = [
  ['skill', 'discovered', '/h/skills/a', false, ['toggle_skill', { skillPath: '/h/skills/a', enabled: false }]],
  ['agent', 'discovered', '/h/agents/b', false, ['toggle_agent', { agentPath: '/h/agents/b', enabled: false }]],
  ['agent', 'manual', '/w/agents/c', true, ['toggle_agent', { agentPath: '/w/agents/c', enabled: false }]],
  ['skill', 'manual', '/w/skills/gone', false, null],
  ['skill', 'manual', 'skills/relative', true, null],
  ['agent', 'manual', '', true, null],
];

it.each(switches)(
  'switches a %s (%s, %s) through the shell only where a marker can be written',
  async (kind, source, path, folderExists, asks) => {
    const host = fakeNativeHost({
      path_exists: () => folderExists,
      toggle_skill: () => null,
      toggle_agent: () => null,
    });
    await expect(entryService.switchEntry({ path, enabled: true, source }, kind)).resolves.toBe(
      false,
    );
    const toggles = host.mock.calls.filter(([cmd]) => cmd.startsWith('toggle_'));
    expect(toggles).toEqual(asks ? [asks] : []);
  },
);
