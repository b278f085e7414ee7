import { act, fireEvent, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import App from './App';
import { spyConsole } from './test/fakeBridge';
import { freshDatabase } from './test/freshDatabase';
import { fakeNativeHost, removeNativeHost } from './test/fakeNativeHost';
import { FakeWebSocket } from './test/fakeWebSocket';

let invoke: ReturnType<typeof fakeNativeHost>;
let prefersDark = true;

// Each test starts from an empty profile: a choice stored by the one before must not come back
// from the store after this one has drawn.
beforeEach(async () => {
  await freshDatabase();
  spyConsole();
  localStorage.clear();
  document.documentElement.removeAttribute('data-theme');
  vi.stubGlobal('WebSocket', FakeWebSocket);
  vi.stubGlobal(
    'fetch',
    vi.fn(async () => new Response('[]')),
  );
  vi.stubGlobal(
    'matchMedia',
    vi.fn((query: string) => ({ matches: query.includes('dark') && prefersDark, media: query })),
  );
  invoke = fakeNativeHost({
    write_app_log: () => null,
    start_backend: () => 1234,
    read_global_chat_model: () => ({ apiKey: '', apiUrl: '', model: '' }),
    'plugin:window|start_dragging': () => null,
    'plugin:window|start_resize_dragging': () => null,
    'plugin:window|close': () => null,
  });
});

afterEach(() => {
  removeNativeHost();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const calls = (cmd: string) => invoke.mock.calls.filter(([c]) => c === cmd);

describe('App theme', () => {
  it.each([
    ['light', true, 'light'],
    ['dark', false, 'dark'],
    [null, true, 'dark'],
    [null, false, 'light'],
    ['purple', false, 'light'],
  ])('stored %s, system dark %s → %s', (stored, dark, expected) => {
    if (stored) localStorage.setItem('wrenhaven-theme', stored);
    prefersDark = dark;
    render(<App />);
    expect(document.documentElement.dataset.theme).toBe(expected);
  });

  it('toggles, sets the attribute and stores the choice', () => {
    prefersDark = false;
    const { container } = render(<App />);
    const toggle = container.querySelector('.theme-toggle')!;
    expect(toggle.getAttribute('title')).toBe('切换到暗色模式');
    fireEvent.click(toggle);
    expect(document.documentElement.dataset.theme).toBe('dark');
    expect(localStorage.getItem('wrenhaven-theme')).toBe('dark');
    expect(toggle.getAttribute('title')).toBe('切换到亮色模式');
  });

  it('is one choice with the settings: the toggle shows in 主题, a saved 主题 shows on the page', async () => {
    prefersDark = false;
    const { container, getByText } = render(<App />);
    const themeSelect = () => container.querySelector<HTMLSelectElement>('.setting-select')!;
    // the settings come from the store: look until they are there
    await vi.waitFor(() => {
      fireEvent.click(container.querySelector('[title="设置"]')!);
      const shown = themeSelect().value;
      fireEvent.click(getByText('取消'));
      expect(shown).toBe('light');
    }, 20_000);

    fireEvent.click(container.querySelector('.theme-toggle')!);
    fireEvent.click(container.querySelector('[title="设置"]')!);
    expect(themeSelect().value).toBe('dark');

    fireEvent.change(themeSelect(), { target: { value: 'light' } });
    fireEvent.click(getByText('保存'));
    expect(document.documentElement.dataset.theme).toBe('light');
    expect(localStorage.getItem('wrenhaven-theme')).toBe('light');
  });
});

describe('App frame', () => {
  it('prevents the native context menu everywhere', () => {
    const { container } = render(<App />);
    const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    container.querySelector('.status-bar')!.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(true);
  });

  it('drags the window from the title only, and resizes from an edge', async () => {
    const { container } = render(<App />);
    const press = (selector: string, button = 0) =>
      fireEvent.mouseDown(container.querySelector(selector)!, { button });
    press('.title-bar-right .titlebar-btn');
    press('.menu-trigger');
    press('.title-bar-center', 2);
    press('.status-connection');
    await act(async () => undefined);
    expect(calls('plugin:window|start_dragging')).toHaveLength(0);
    press('.title-bar-center');
    press('.title-bar-center'); // a second press while the first is pending is ignored
    await act(async () => undefined);
    press('.status-bar');
    await act(async () => undefined);
    expect(calls('plugin:window|start_dragging')).toHaveLength(2);
    press('.resize-bottom-right');
    await act(async () => undefined);
    expect(calls('plugin:window|start_resize_dragging')[0][1]).toMatchObject({
      value: 'SouthEast',
    });
  });

  it('starts the back end on 4808 and logs uncaught failures', async () => {
    render(<App />);
    await act(async () => undefined);
    expect(calls('start_backend')[0][1]).toEqual({ workspacePath: '', port: 4808 });
    window.dispatchEvent(new ErrorEvent('error', { error: new Error('boom') }));
    expect(console.error).toHaveBeenCalledWith('[App] Uncaught error:', expect.any(Error));
  });
});

describe('App activities and panels', () => {
  const sidebarShown = (c: HTMLElement) =>
    (c.querySelector('.sidebar-container') as HTMLElement).style.display !== 'none';
  const active = (c: HTMLElement) =>
    c.querySelector('.activity-btn.active')?.getAttribute('data-activity');

  it('switches, collapses and expands as the activity buttons say', () => {
    const { container: c } = render(<App />);
    const click = (id: string) => fireEvent.click(c.querySelector(`[data-activity="${id}"]`)!);
    expect(active(c)).toBe('sessions');
    click('sessions'); // the active sessions button leads to the explorer
    expect([active(c), sidebarShown(c)]).toEqual(['explorer', true]);
    click('explorer');
    expect([active(c), sidebarShown(c)]).toEqual(['explorer', false]);
    click('explorer');
    expect(sidebarShown(c)).toBe(true);
    click('settings');
    expect([active(c), sidebarShown(c)]).toEqual(['explorer', true]);
  });

  it('keeps the chat mounted while hidden, and hiding it collapses the sidebar', () => {
    const { container: c } = render(<App />);
    const chatButton = c.querySelector('[data-button="chat"]')!;
    fireEvent.click(chatButton);
    const chat = c.querySelector('.chat-wrapper')!;
    expect(chat).toHaveClass('panel-hidden');
    expect(sidebarShown(c)).toBe(false);
    fireEvent.click(chatButton);
    expect(c.querySelector('.chat-wrapper')).toBe(chat);
    expect(chat).not.toHaveClass('panel-hidden');
    expect(sidebarShown(c)).toBe(false);
  });

  it('puts the splitter between the panels in either order', () => {
    const { container: c } = render(<App />);
    expect(c.querySelector('.resize-handle')).toBeNull();
    fireEvent.click(c.querySelector('[data-button="editor"]')!);
    const order = () => [...c.querySelectorAll('.panel-wrapper')].map((w) => w.classList[1]);
    expect(order()).toEqual(['editor-wrapper', 'chat-wrapper']);
    expect(c.querySelector('.resize-handle')).toHaveClass('at-right');
    fireEvent.click(c.querySelector('[data-button="swap"]')!);
    expect(order()).toEqual(['chat-wrapper', 'editor-wrapper']);
    expect(c.querySelector('.resize-handle')).toHaveClass('at-left');
    fireEvent.click(c.querySelector('[data-button="chat"]')!);
    expect(c.querySelector('.resize-handle')).toBeNull();
    expect(c.querySelector('.editor-wrapper')).toHaveClass('last');
  });
});
