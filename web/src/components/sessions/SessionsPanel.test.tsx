import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { SessionEntry } from '../../hooks/useSessions';
import { SessionsPanel, type SessionsPanelProps } from './SessionsPanel';

const entry = (
  id: string,
  workspacePath: string,
  extra: Partial<SessionEntry> = {},
): SessionEntry => ({
  id,
  title: '会话' + id,
  timestamp: '10:00',
  messageCount: 3,
  isPermanent: false,
  workspacePath,
  ...extra,
});

function renderPanel(props: Partial<SessionsPanelProps> = {}) {
  const handlers = {
    onSelectSession: vi.fn(),
    onNewSession: vi.fn(),
    onDeleteSession: vi.fn(),
    onAddProject: vi.fn(),
    onRemoveProject: vi.fn(),
    onSyncSession: vi.fn(async () => undefined),
  };
  const view = render(
    <SessionsPanel
      projects={[
        { id: '/w/a', name: 'A' },
        { id: '/w/b', name: 'B' },
      ]}
      sessions={[
        entry('1', '/w/a'),
        entry('2', '/w/b', { isPermanent: true }),
        entry('3', '__unlinked__'),
      ]}
      currentSessionId="1"
      currentProjectId="/w/a"
      {...handlers}
      {...props}
    />,
  );
  return { ...handlers, view };
}

const header = (name: string) => screen.getByText(name).closest('.project-header') as HTMLElement;

describe('groups', () => {
  it('opens only the active project at first; a header click toggles it', () => {
    renderPanel();
    expect(header('A')).toHaveClass('active');
    expect(within(header('A')).getByText('1')).toHaveClass('project-count');
    expect(screen.getByText('会话1')).toBeInTheDocument();
    expect(screen.queryByText('会话2')).toBeNull();
    fireEvent.click(header('B'));
    expect(screen.getByText('会话2')).toBeInTheDocument();
    fireEvent.click(header('A'));
    expect(screen.queryByText('会话1')).toBeNull();
    // The 对话 group is always open.
    expect(screen.getByText('会话3').closest('.session-item')).toHaveTextContent('3 条消息·10:00');
  });

  it('shows the empty notes', () => {
    renderPanel({ sessions: [], currentProjectId: '/w/a' });
    expect(screen.getByText('暂无会话')).toBeInTheDocument();
    expect(screen.getByText('暂无对话')).toBeInTheDocument();
  });
});

describe('buttons', () => {
  it('call their handlers with the right folder and never select', () => {
    const h = renderPanel();
    const buttons = (title: string) => screen.getAllByTitle(title);
    fireEvent.click(buttons('新建会话')[0]); // panel header: the active project
    fireEvent.click(within(header('B')).getByTitle('新建会话'));
    fireEvent.click(screen.getByTitle('新建对话'));
    expect(h.onNewSession.mock.calls).toEqual([['/w/a'], ['/w/b'], ['__unlinked__']]);
    fireEvent.click(within(header('B')).getByTitle('移除项目'));
    expect(h.onRemoveProject).toHaveBeenCalledWith('/w/b');
    fireEvent.click(screen.getByTitle('添加项目'));
    expect(h.onAddProject).toHaveBeenCalledOnce();
    const item3 = screen.getByText('会话3').closest('.session-item') as HTMLElement;
    fireEvent.click(within(item3).getByTitle('删除'));
    expect(h.onDeleteSession).toHaveBeenCalledWith('3');
    expect(h.onSelectSession).not.toHaveBeenCalled();
    expect(h.onNewSession).toHaveBeenCalledTimes(3);
    fireEvent.click(item3);
    expect(h.onSelectSession).toHaveBeenCalledWith('3');
  });

  it('offers no delete for a permanent conversation', () => {
    renderPanel({ currentProjectId: '/w/b' });
    const item = screen.getByText('会话2').closest('.session-item') as HTMLElement;
    expect(within(item).queryByTitle('删除')).toBeNull();
    expect(item.querySelector('.session-icon path')).toBeTruthy();
  });
});

describe('sync', () => {
  it('asks first, shows the download running, and starts it only once at a time', async () => {
    let finish: () => void = () => undefined;
    const onSyncSession = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
    renderPanel({ onSyncSession });
    const item = () => screen.getByText('会话3').closest('.session-item') as HTMLElement;
    fireEvent.click(within(item()).getByTitle('同步消息'));
    const dialog = screen.getByRole('dialog');
    expect(dialog).toHaveTextContent('同步确认');
    expect(dialog).toHaveTextContent('将从后端重新拉取「会话3」的消息并覆盖本地记录。');
    fireEvent.click(within(dialog).getByText('取消'));
    expect(onSyncSession).not.toHaveBeenCalled();

    fireEvent.click(within(item()).getByTitle('同步消息'));
    fireEvent.click(screen.getByText('确认同步'));
    expect(onSyncSession).toHaveBeenCalledWith('3');
    expect(within(item()).getByTitle('同步消息')).toHaveClass('syncing');
    fireEvent.click(within(item()).getByTitle('同步消息'));
    fireEvent.click(screen.getByText('确认同步'));
    expect(onSyncSession).toHaveBeenCalledOnce();
    await act(async () => finish());
    expect(within(item()).getByTitle('同步消息')).not.toHaveClass('syncing');
  });

  it('clears the mark after a failed download too', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const onSyncSession = vi.fn(async () => Promise.reject(new Error('x')));
    renderPanel({ onSyncSession });
    const item = () => screen.getByText('会话3').closest('.session-item') as HTMLElement;
    fireEvent.click(within(item()).getByTitle('同步消息'));
    await act(async () => {
      fireEvent.click(screen.getByText('确认同步'));
    });
    expect(within(item()).getByTitle('同步消息')).not.toHaveClass('syncing');
  });
});
