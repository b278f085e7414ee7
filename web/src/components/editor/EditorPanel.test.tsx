import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { spyConsole } from '../../test/fakeBridge';
import type { EditorFile } from '../../types/editor';
import { EditorPanel, type EditorPanelProps } from './EditorPanel';

// The real editor needs a browser; the window tests cover it.
vi.mock('./CodeEditor', () => ({
  CodeEditor: ({ file }: { file: EditorFile }) => <div data-testid="code-editor">{file.path}</div>,
}));

const file = (path: string, extra: Partial<EditorFile> = {}): EditorFile => ({
  path,
  name: path.slice(path.lastIndexOf('/') + 1),
  content: 'a\nb\n',
  modified: false,
  language: 'TypeScript',
  ...extra,
});

function renderPanel(props: Partial<EditorPanelProps>) {
  const handlers = {
    onFileSelect: vi.fn(),
    onFileClose: vi.fn(),
    onContentChange: vi.fn(),
    onFileSave: vi.fn(async () => true as boolean | void),
  };
  render(<EditorPanel files={[]} activeFilePath={null} {...handlers} {...props} />);
  return handlers;
}

const tab = (name: string) => screen.getByText(name).closest('.editor-tab') as HTMLElement;

it('shows the empty state without open files', () => {
  renderPanel({});
  expect(screen.getByText('打开文件开始编辑')).toBeInTheDocument();
  expect(screen.getByText('使用左侧资源管理器浏览文件')).toBeInTheDocument();
  expect(document.querySelector('.editor-panel')).toHaveClass('empty');
});

it('draws one tab per file with the active one and the modified mark; a tab click selects', () => {
  const h = renderPanel({
    files: [file('/p/a.ts'), file('/p/b.ts', { modified: true }), file('/p/c.ts')],
    activeFilePath: '/p/c.ts',
  });
  expect(screen.getAllByRole('tab').map((t) => t.textContent)).toEqual(['a.ts', 'b.ts●', 'c.ts']);
  expect(tab('c.ts')).toHaveClass('active');
  expect(tab('a.ts')).not.toHaveClass('active');
  expect(screen.getByTestId('code-editor')).toHaveTextContent('/p/c.ts');
  expect(document.querySelector('.editor-status')?.textContent).toBe('TypeScriptUTF-8行 3');

  fireEvent.click(tab('a.ts'));
  expect(h.onFileSelect).toHaveBeenCalledWith('/p/a.ts');
  fireEvent.click(within(tab('c.ts')).getByRole('button', { name: '关闭' }));
  expect(h.onFileClose).toHaveBeenCalledWith('/p/c.ts');
  expect(h.onFileSelect).toHaveBeenCalledTimes(1);
});

describe('closing a modified tab asks first', () => {
  it.each([
    { choice: '取消', save: undefined, saves: 0, closes: false },
    { choice: '不保存', save: undefined, saves: 0, closes: true },
    { choice: '保存', save: async () => true, saves: 1, closes: true },
    { choice: '保存', save: async () => undefined, saves: 1, closes: true },
    { choice: '保存', save: async () => false, saves: 1, closes: false },
    {
      choice: '保存',
      save: async () => Promise.reject('写入文件失败: x'),
      saves: 1,
      closes: false,
    },
  ])('$choice with save → $save closes: $closes', async ({ choice, save, saves, closes }) => {
    spyConsole();
    const h = renderPanel({
      files: [file('/p/a.ts', { modified: true })],
      activeFilePath: '/p/a.ts',
    });
    if (save) h.onFileSave.mockImplementation(save as () => Promise<boolean>);
    fireEvent.click(within(tab('a.ts')).getByRole('button', { name: '关闭' }));
    expect(h.onFileClose).not.toHaveBeenCalled();
    const dialog = screen.getByRole('dialog');
    expect(dialog).toHaveTextContent('“a.ts”有未保存的更改');
    fireEvent.click(within(dialog).getByRole('button', { name: choice }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
    await waitFor(() => expect(h.onFileSave).toHaveBeenCalledTimes(saves));
    await new Promise((r) => setTimeout(r, 0));
    expect(h.onFileClose).toHaveBeenCalledTimes(closes ? 1 : 0);
    expect(h.onFileSelect).not.toHaveBeenCalled();
  });

  it('Escape cancels', () => {
    const h = renderPanel({
      files: [file('/p/a.ts', { modified: true })],
      activeFilePath: '/p/a.ts',
    });
    fireEvent.click(within(tab('a.ts')).getByRole('button', { name: '关闭' }));
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(h.onFileClose).not.toHaveBeenCalled();
  });
});

it('previews an image with its data URL, name and type, without a status line', () => {
  const png = file('/p/logo.png', {
    isImage: true,
    imageBase64: 'iVBORw0K',
    imageMimeType: 'image/png',
    content: '',
  });
  renderPanel({ files: [png], activeFilePath: '/p/logo.png' });
  const img = screen.getByRole('img', { name: 'logo.png' });
  expect(img).toHaveAttribute('src', 'data:image/png;base64,iVBORw0K');
  expect(document.querySelector('.image-preview')).toHaveTextContent('logo.pngimage/png');
  expect(document.querySelector('.editor-status')).toBeNull();
  expect(screen.queryByTestId('code-editor')).toBeNull();
});

it('opens an empty image file in the editor', () => {
  const empty = file('/p/empty.png', {
    isImage: true,
    imageBase64: '',
    content: '',
    language: 'Plain Text',
  });
  renderPanel({ files: [empty], activeFilePath: '/p/empty.png' });
  expect(screen.getByTestId('code-editor')).toBeInTheDocument();
  expect(document.querySelector('.editor-status')?.textContent).toBe('Plain TextUTF-8行 1');
});
