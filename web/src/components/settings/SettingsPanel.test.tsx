import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { INITIAL_APP_SETTINGS } from '../../services/settingsDefaults';
import type { AppSettings, Provider } from '../../types/settings';
import { SettingsPanel } from './SettingsPanel';

const provider = (id: string, changes: Partial<Provider> = {}): Provider => ({
  id,
  type: 'openai',
  name: '供应商' + id,
  apiUrl: 'https://api.example/' + id,
  apiKey: 'sk-' + id,
  model: '',
  enabled: true,
  ...changes,
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function open(settings: AppSettings, onSave = vi.fn(), onClose = vi.fn()) {
  const view = render(
    <SettingsPanel visible settings={settings} onSettingsChange={onSave} onClose={onClose} />,
  );
  return { ...view, onSave, onClose };
}

describe('SettingsPanel', () => {
  it('keeps half-typed fields when the host settings change, and saves them over the import', () => {
    const base = { ...INITIAL_APP_SETTINGS, providers: [provider('a')], activeProviderId: 'a' };
    const { rerender, onSave, onClose } = open(base);
    fireEvent.click(screen.getByText('模型'));
    fireEvent.change(screen.getByDisplayValue('供应商a'), { target: { value: '正在输入' } });
    const imported = { ...base, providers: [...base.providers, provider('b')] };
    rerender(
      <SettingsPanel visible settings={imported} onSettingsChange={onSave} onClose={onClose} />,
    );
    expect(screen.getByDisplayValue('正在输入')).toBeInTheDocument();
    fireEvent.click(screen.getByText('保存'));
    const saved: AppSettings = onSave.mock.calls[0][0];
    expect(saved.providers.map((p) => [p.id, p.name])).toEqual([
      ['a', '正在输入'],
      ['b', '供应商b'],
    ]);
    expect(onClose).toHaveBeenCalled();
  });

  it('follows the host until the first edit (opened while the settings still load)', () => {
    const { rerender, onSave, onClose } = open(INITIAL_APP_SETTINGS);
    rerender(
      <SettingsPanel
        visible
        settings={{ ...INITIAL_APP_SETTINGS, fontSize: 18 }}
        onSettingsChange={onSave}
        onClose={onClose}
      />,
    );
    expect(screen.getByDisplayValue('18')).toBeInTheDocument();
  });

  it('closes on the backdrop only when the press began there; cancel and Escape keep the host untouched', () => {
    const { container, onClose, onSave } = open(INITIAL_APP_SETTINGS);
    const overlay = container.querySelector('.settings-modal-overlay')!;
    const title = screen.getByText('设置');
    fireEvent.mouseDown(title);
    fireEvent.mouseUp(overlay);
    fireEvent.click(overlay);
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.mouseDown(overlay);
    fireEvent.click(overlay);
    expect(onClose).toHaveBeenCalledTimes(1);
    fireEvent.keyDown(window, { key: 'Escape' });
    fireEvent.click(screen.getByText('取消'));
    expect(onClose).toHaveBeenCalledTimes(3);
    expect(onSave).not.toHaveBeenCalled();
  });

  it('lets the font size be cleared while typing and stores the fallback', () => {
    const { onSave } = open({ ...INITIAL_APP_SETTINGS, fontSize: 16 });
    const field = screen.getByDisplayValue('16');
    fireEvent.change(field, { target: { value: '' } });
    expect(field).toHaveValue(null);
    fireEvent.click(screen.getByText('保存'));
    expect(onSave.mock.calls[0][0].fontSize).toBe(14);
  });

  const numberInput = (label: string) =>
    screen.getByText(label).closest('.setting-item')!.querySelector('input')!;

  it.each([
    ['字体大小', '1e9', '字体大小须为 10 到 24 之间的整数'],
    ['字体大小', '12345678901234567890', '字体大小须为 10 到 24 之间的整数'],
    ['字体大小', '30', '字体大小须为 10 到 24 之间的整数'],
    ['字体大小', '0', '字体大小须为 10 到 24 之间的整数'],
    ['Tab 大小', '9', 'Tab 大小须为 1 到 8 之间的整数'],
    ['终端字体大小', '14.5', '终端字体大小须为 10 到 24 之间的整数'],
    ['CLI 端口', '80', 'CLI 端口须为 1024 到 65535 之间的整数'],
    ['CLI 端口', '-4808', 'CLI 端口须为 1024 到 65535 之间的整数'],
    ['最大步数', '101', '最大步数须为 1 到 100 之间的整数'],
  ])('refuses %s %j with its message beside the field and stays open', (label, text, message) => {
    const { onSave, onClose } = open(INITIAL_APP_SETTINGS);
    if (label === '最大步数') fireEvent.click(screen.getByText('模型'));
    const field = numberInput(label);
    fireEvent.change(field, { target: { value: text } });
    fireEvent.blur(field);
    const row = field.closest('.setting-item')!;
    expect(within(row as HTMLElement).getByRole('alert')).toHaveTextContent(message);
    fireEvent.click(screen.getByText('保存'));
    expect(onSave).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
    expect(field).toHaveValue(Number(text));
  });

  // A number field holding letters reports an empty value and no change, only its input event.
  it('refuses text the web view finds no number at all', () => {
    const { onSave } = open(INITIAL_APP_SETTINGS);
    const field = numberInput('字体大小');
    fireEvent.input(field, { target: { value: '' } });
    expect(screen.queryByRole('alert')).toBeNull();
    Object.defineProperty(field, 'validity', { value: { badInput: true } });
    fireEvent.input(field, { target: { value: '' } });
    expect(screen.getByRole('alert')).toHaveTextContent('字体大小须为 10 到 24 之间的整数');
    fireEvent.click(screen.getByText('保存'));
    expect(onSave).not.toHaveBeenCalled();
  });

  it('stores values within the limits, and takes a refused save back to the field', () => {
    const { onSave } = open({ ...INITIAL_APP_SETTINGS, cliPort: 4808 });
    fireEvent.change(numberInput('字体大小'), { target: { value: '24' } });
    fireEvent.change(numberInput('CLI 端口'), { target: { value: '65536' } });
    fireEvent.click(screen.getByText('模型'));
    fireEvent.change(numberInput('最大步数'), { target: { value: '1' } });
    fireEvent.click(screen.getByText('保存'));
    expect(onSave).not.toHaveBeenCalled();
    expect(screen.getByRole('alert')).toHaveTextContent('CLI 端口须为 1024 到 65535 之间的整数');
    fireEvent.change(numberInput('CLI 端口'), { target: { value: '65535' } });
    expect(screen.queryByRole('alert')).toBeNull();
    fireEvent.click(screen.getByText('保存'));
    expect(onSave.mock.calls[0][0]).toMatchObject({ fontSize: 24, cliPort: 65535, maxSteps: 1 });
  });

  it('keeps two blanks between arguments while typing and stores the words', () => {
    const { onSave } = open({
      ...INITIAL_APP_SETTINGS,
      mcpServers: [{ name: 's', command: 'npx', args: ['-y'], enabled: true }],
    });
    fireEvent.click(screen.getByText('MCP 服务器'));
    const args = screen.getByDisplayValue('-y');
    fireEvent.change(args, { target: { value: '-y  @x/y' } });
    expect(args).toHaveValue('-y  @x/y');
    fireEvent.click(screen.getByText('保存'));
    expect(onSave.mock.calls[0][0].mcpServers[0].args).toEqual(['-y', '@x/y']);
  });

  it('fetches models with its three outcomes and lands a late list on the provider it asked for', async () => {
    let reply!: (r: Response) => void;
    const fetchMock = vi.fn((_url: string) => new Promise<Response>((r) => (reply = r)));
    vi.stubGlobal('fetch', fetchMock);
    const { onSave } = open({
      ...INITIAL_APP_SETTINGS,
      providers: [provider('a'), provider('b', { apiKey: '' })],
      activeProviderId: 'b',
    });
    fireEvent.click(screen.getByText('模型'));
    fireEvent.click(screen.getByText('获取模型'));
    expect(screen.getByText('请填写完整的 API 地址和密钥')).toBeInTheDocument();
    expect(fetchMock).not.toHaveBeenCalled();

    fireEvent.click(screen.getByText('供应商a'));
    fireEvent.click(screen.getByText('获取模型'));
    expect(screen.getByText('加载中...')).toBeInTheDocument();
    expect(String(fetchMock.mock.calls[0][0])).toBe(
      'http://localhost:4808/chat/models/fetch?apiUrl=https%3A%2F%2Fapi.example%2Fa&apiKey=sk-a&provider=openai',
    );
    fireEvent.click(screen.getByText('供应商b'));
    await act(async () =>
      reply(new Response(JSON.stringify({ data: [{ id: 'm1' }, { id: 'm2' }] }), { status: 200 })),
    );
    fireEvent.click(screen.getByText('保存'));
    const [a, b] = onSave.mock.calls[0][0].providers as Provider[];
    expect(a).toMatchObject({ model: 'm1', availableModels: [{ id: 'm1' }, { id: 'm2' }] });
    expect(b.availableModels).toBeUndefined();
  });

  it.each([
    [new Response('', { status: 401 }), 'API地址或密钥不正确'],
    [new Response(JSON.stringify({ data: [] }), { status: 200 }), '未获取到可用模型'],
    ['throw', '后端服务未就绪或API地址不正确'],
  ] as const)('a fetch answered %# shows its message', async (answer, message) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => {
        if (answer === 'throw') throw new TypeError('Failed to fetch');
        return answer;
      }),
    );
    open({ ...INITIAL_APP_SETTINGS, providers: [provider('a')], activeProviderId: 'a' });
    fireEvent.click(screen.getByText('模型'));
    fireEvent.click(screen.getByText('获取模型'));
    await waitFor(() => expect(screen.getByText(message)).toBeInTheDocument());
  });
});
