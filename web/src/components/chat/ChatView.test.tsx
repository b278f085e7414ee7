import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { useSessions } from '../../hooks/useSessions';
import { ChatSocketClient } from '../../services/chatSocket';
import { FakeWebSocket } from '../../test/fakeWebSocket';
import { freshDatabase } from '../../test/freshDatabase';
import { ChatView } from './ChatView';

beforeEach(async () => {
  await freshDatabase();
  FakeWebSocket.reset();
  vi.stubGlobal('WebSocket', FakeWebSocket);
  vi.stubGlobal(
    'fetch',
    vi.fn(async () => new Response('{}')),
  );
  for (const level of ['log', 'warn', 'error'] as const) {
    vi.spyOn(console, level).mockImplementation(() => undefined);
  }
  ChatSocketClient.getInstance().closeActive();
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function Chat({ workspacePath }: { workspacePath?: string }) {
  const sessions = useSessions();
  return (
    <ChatView
      currentConversation={sessions.currentConversation}
      workspacePath={workspacePath}
      projectName="项目A"
      theme="dark"
      onNewSession={(title) => sessions.handleNewSession(workspacePath, title)}
      onUpdateSessionTitle={sessions.handleUpdateSessionTitle}
    />
  );
}

// The composer and the Markdown renderer are heavy under jsdom; the checks wait generously.
const until = async (check: () => boolean) => {
  for (const end = Date.now() + 15_000; Date.now() < end && !check();) {
    await act(() => new Promise((resolve) => setTimeout(resolve, 5)));
  }
  expect(check()).toBe(true);
};

it('shows the hero until the first message, keeping the one composer throughout', async () => {
  const { container } = render(<Chat workspacePath="/w/a" />);
  const main = container.querySelector('main')!;
  expect(main).toHaveClass('main-content', 'empty-state');
  expect(container.querySelector('.empty-center-container .hero-logo')).toHaveTextContent(
    'WrenHaven',
  );
  expect(container.querySelector('.hero-slogan')).toHaveTextContent('做你想做的事');
  expect(container.querySelector('.chat-header')).toBeNull();
  expect(container.querySelector('.input-hint')).toHaveTextContent(
    'Enter 发送，Shift + Enter 换行，/ 命令，# 引用上下文，@ 选择智能体',
  );
  const box = container.querySelector('textarea.message-input') as HTMLTextAreaElement;

  fireEvent.change(box, { target: { value: '你好，世界' } });
  fireEvent.keyDown(box, { key: 'Enter' });
  await until(() => FakeWebSocket.instances.length === 1);
  expect(main).not.toHaveClass('empty-state');
  expect(container.querySelector('textarea.message-input')).toBe(box);
  expect(screen.getByRole('heading', { level: 2 })).toHaveTextContent('你好，世界');
  expect(container.querySelector('.chat-status')).toHaveTextContent('进行中');
  // The conversation belongs to the view's project, so the header names it.
  expect(container.querySelector('.chat-project-name')).toHaveTextContent('项目A');
  expect(container.querySelector('.message.loading')).toBeTruthy();

  const ws = FakeWebSocket.last();
  act(() => ws.open());
  await until(() => ws.sent.length === 1);
  act(() => ws.receive(JSON.stringify({ type: 'TEXT', text: '**答**' })));
  act(() => ws.receive(JSON.stringify({ type: 'done', totalTokens: 3 })));
  await until(() => container.querySelector('.message.assistant:not(.loading)') !== null);
  expect(container.querySelector('.message.loading')).toBeNull();
  // an answer that came whole is drawn from the next frame on, like a streamed one
  await until(() => container.querySelector('.message.assistant strong') !== null);
  expect(container.querySelector('.message.assistant strong')).toHaveTextContent('答');
}, 60_000);

it('names no project for a conversation outside the view’s project', async () => {
  const { container } = render(<Chat />);
  const box = container.querySelector('textarea.message-input') as HTMLTextAreaElement;
  fireEvent.change(box, { target: { value: 'hi' } });
  fireEvent.keyDown(box, { key: 'Enter' });
  await until(() => container.querySelector('.chat-header') !== null);
  expect(container.querySelector('.chat-project-name')).toBeNull();
  // the send goes on after the header shows: it must reach its socket before the test ends,
  // or it runs on after the page environment is gone
  await until(() => FakeWebSocket.instances.length === 1);
}, 60_000);
