import { expect, it } from 'vitest';
import type { SessionEntry } from '../../hooks/useSessions';
import { groupSessions } from './sessionGroups';

const entry = (id: string, workspacePath?: string): SessionEntry => ({
  id,
  title: id,
  timestamp: 't',
  messageCount: 0,
  isPermanent: false,
  workspacePath,
});

it('groups by project: open projects first, then other folders by first appearance', () => {
  const sessions = [
    entry('1', '/w/b'),
    entry('2', '__unlinked__'),
    entry('3', '/w/gone'),
    entry('4'),
    entry('5', '/w/a'),
    entry('6', '/w/b'),
    entry('7', '/w/名字\\带反斜杠'),
    entry('8', '/w/gone'),
  ];
  const groups = groupSessions(
    [
      { id: '/w/a', name: 'A' },
      { id: '/w/b', name: 'B' },
      { id: '/w/empty', name: 'E' },
    ],
    sessions,
  );
  expect(groups.projects.map((g) => [g.folder, g.name, g.sessions.map((s) => s.id)])).toEqual([
    ['/w/a', 'A', ['5']],
    ['/w/b', 'B', ['1', '6']],
    ['/w/empty', 'E', []],
    ['/w/gone', 'gone', ['3', '8']],
    // "\" is part of a Linux name, never a separator.
    ['/w/名字\\带反斜杠', '名字\\带反斜杠', ['7']],
  ]);
  expect(groups.unlinked.map((s) => s.id)).toEqual(['2', '4']);
});

it('names a folder without a last component by the whole folder', () => {
  expect(groupSessions([], [entry('1', '/w/')]).projects[0].name).toBe('/w/');
});
