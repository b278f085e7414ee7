import { expect, it, vi } from 'vitest';
import type { SessionEntry } from '../../hooks/useSessions';
import { ChatSocketClient } from '../../services/chatSocket';
import { selectSession } from './selectSession';

const entry = (id: string, workspacePath?: string): SessionEntry => ({
  id,
  title: id,
  timestamp: 't',
  messageCount: 0,
  isPermanent: false,
  workspacePath,
});

it.each([
  ['of another project activates it', '1', '/w/b', '/w/b'],
  ['of the active project', '2', '/w/a', null],
  ['without a project', '3', '/w/a', null],
  ['with no folder', '4', '/w/a', null],
])('selecting a conversation %s', (_, id, expectedCwd, activated) => {
  const client = ChatSocketClient.getInstance();
  client.setWorkspacePath('/w/a');
  const setCurrentSessionId = vi.fn();
  const setActiveProjectPath = vi.fn();
  selectSession(id, {
    sessions: [entry('1', '/w/b'), entry('2', '/w/a'), entry('3', '__unlinked__'), entry('4')],
    activeProjectPath: '/w/a',
    setCurrentSessionId,
    setActiveProjectPath,
  });
  expect(setCurrentSessionId).toHaveBeenCalledWith(id);
  expect(setActiveProjectPath.mock.calls).toEqual(activated ? [[activated]] : []);
  expect(client.getWebSocketUrl('9')).toContain('X-Session-Cwd=' + encodeURIComponent(expectedCwd));
});
