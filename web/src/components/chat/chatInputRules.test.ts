import { afterEach, describe, expect, it, vi } from 'vitest';
import { spyConsole } from '../../test/fakeBridge';
import { fakeNativeHost, removeNativeHost } from '../../test/fakeNativeHost';
import type { ContextTag } from '../../types/chat';
import type { Provider } from '../../types/settings';
import { readPickedFiles, removeContextTag } from './attachments';
import { buildModelChoices, choiceLabel, pickChoice, splitChoice } from './modelChoices';
import { detectTrigger } from './triggers';

describe('detectTrigger', () => {
  it.each([
    ['/', 'command', ''],
    ['/re', 'command', 're'],
    ['/ ', null, ''],
    ['a/b', null, ''],
    ['https://x/', null, ''],
    ['see https://x.y/', null, ''],
    ['a@b', null, ''],
    ['me@example.com', null, ''],
    ['C#', null, ''],
    ['@', 'agent', ''],
    ['@架', 'agent', '架'],
    ['hi @架构 师', 'agent', '架构 师'],
    ['#', 'context', ''],
    ['#src/ma', 'context', 'src/ma'],
    ['#src /ma', 'command', 'ma'],
    ['@bash /run', 'command', 'run'],
    ['/cmd @', 'agent', ''],
    ['#a @b', 'agent', 'b'],
    ['@b #a', 'context', 'a'],
    ['line\n/x', 'command', 'x'],
  ])('%j → %s %j', (text, kind, query) => {
    const found = detectTrigger(text, text.length);
    if (kind === null) {
      expect(found).toBeNull();
    } else {
      expect(found).toMatchObject({ kind, query, end: text.length });
      expect(text.slice(found!.start, found!.end)).toBe(text[found!.start] + query);
    }
  });

  it('looks only at the text before the caret', () => {
    expect(detectTrigger('/re and more', 3)).toMatchObject({ kind: 'command', query: 're' });
    expect(detectTrigger('ab /x', 2)).toBeNull();
  });
});

const provider = (over: Partial<Provider>): Provider => ({
  id: 'p',
  type: 'openai',
  name: 'P',
  apiUrl: 'u',
  apiKey: 'k',
  model: 'gpt-4o',
  enabled: true,
  ...over,
});

describe('model choices', () => {
  const providers = [
    provider({ id: 'off', enabled: false }),
    provider({
      id: 'p1',
      model: 'm2',
      availableModels: [{ id: 'm1' }, { id: 'm2' }, { id: 'm3' }],
    }),
    provider({ id: 'p2', type: 'deepseek', model: 'deepseek-chat' }),
    provider({ id: 'p3', model: '' }),
  ];
  const choices = buildModelChoices(providers);

  it('gives one entry per available model, a provider of its own model, nothing else', () => {
    expect(choices.map((c) => [c.id, c.model])).toEqual([
      ['p1__m1', 'm1'],
      ['p1__m2', 'm2'],
      ['p1__m3', 'm3'],
      ['p2', 'deepseek-chat'],
    ]);
    expect(choices[0]).toMatchObject({ type: 'openai', name: 'P', apiUrl: 'u', apiKey: 'k' });
  });

  it.each([
    ['p1__m3', 'p1__m3'],
    ['p2', 'p2'],
    // a bare provider id picks that provider's own model, not the list's first entry
    ['p1', 'p1__m2'],
    ['gone', 'p1__m1'],
    ['', 'p1__m1'],
  ])('active provider %j chooses %j', (active, chosen) => {
    expect(pickChoice(providers, choices, active, 'before')).toBe(chosen);
  });

  it('keeps the current choice when the list is empty', () => {
    expect(pickChoice([], [], 'p1', 'before')).toBe('before');
  });

  it('a bare id of a provider without its model listed picks its first entry', () => {
    const odd = [provider({ id: 'q', model: 'zz', availableModels: [{ id: 'a' }, { id: 'b' }] })];
    expect(pickChoice(odd, buildModelChoices(odd), 'q', '')).toBe('q__a');
  });

  it.each([
    ['p1__m2', { providerId: 'p1', modelId: 'm2' }],
    ['p1__a__b', { providerId: 'p1', modelId: 'a__b' }],
    ['p2', { providerId: 'p2' }],
  ])('splitChoice(%j)', (id, parts) => {
    expect(splitChoice(id)).toEqual(parts);
  });

  it('labels by the preset model, else the model id', () => {
    expect(choiceLabel({ type: 'deepseek', model: 'deepseek-chat' })).toBe('DeepSeek Chat');
    expect(choiceLabel({ type: 'openai', model: 'm1' })).toBe('m1');
    expect(choiceLabel({ type: 'custom', model: 'gpt-4o' })).toBe('gpt-4o');
  });
});

describe('removeContextTag', () => {
  const tag = (id: string, name: string): ContextTag => ({ id, type: 'file', name, path: id });

  it.each([
    ['see #a.ts  and #a.ts', 'a.ts', 'see and '],
    ['#a.ts\nnext', 'a.ts', '\nnext'],
    ['keep #a.tsx and C#a.ts', 'a.ts', 'keep #a.tsx and C#a.ts'],
    ['x #(a)+[b].md y', '(a)+[b].md', 'x y'],
    ['x #名字 文件 y', '名字 文件', 'x y'],
  ])('%j without tag %j → %j', (text, name, expected) => {
    const result = removeContextTag(
      text,
      [tag('/w/' + name, name), tag('/w/b', 'b')],
      '/w/' + name,
    );
    expect(result.text).toBe(expected);
    expect(result.tags.map((t) => t.name)).toEqual(['b']);
  });

  it('removes only that tag: a namesake of another folder keeps the text', () => {
    const tags = [tag('/w/a/index.ts', 'index.ts'), tag('/w/b/index.ts', 'index.ts')];
    const result = removeContextTag('look #index.ts ', tags, '/w/a/index.ts');
    expect(result.tags).toEqual([tags[1]]);
    expect(result.text).toBe('look #index.ts ');
  });
});

describe('readPickedFiles', () => {
  afterEach(() => {
    removeNativeHost();
    vi.restoreAllMocks();
  });

  it('reads images as data URLs with their media type, other files as text, once each', async () => {
    spyConsole();
    const invoke = fakeNativeHost({
      read_file_binary: () => 'QUJD',
      read_file: ({ path }) => {
        if (String(path).includes('bad')) throw '读取文件失败: nope';
        return 'text of ' + path;
      },
    });
    const paths = [
      '/w/a.JPG',
      '/w/icon.ico',
      '/w/scan.tif',
      '/w/pic.svg',
      '/w/dir\\name.txt',
      '/w/bad.txt',
      '/w/a.JPG',
      '/w/held.txt',
    ];
    const held = [
      { id: 'file-1', name: 'held.txt', type: 'text' as const, content: '', path: '/w/held.txt' },
    ];
    const added = await readPickedFiles(paths, held);
    expect(added.map((a) => [a.name, a.type, a.content])).toEqual([
      ['a.JPG', 'image', 'data:image/jpeg;base64,QUJD'],
      ['icon.ico', 'image', 'data:image/x-icon;base64,QUJD'],
      ['scan.tif', 'image', 'data:image/tiff;base64,QUJD'],
      ['pic.svg', 'text', 'text of /w/pic.svg'],
      ['dir\\name.txt', 'text', 'text of /w/dir\\name.txt'],
    ]);
    expect(added[0].id).toMatch(/^img-\d+-[0-9a-z]{4}$/);
    expect(added[3].id).toMatch(/^file-\d+-[0-9a-z]{4}$/);
    expect(invoke.mock.calls.filter(([cmd]) => cmd === 'read_file_binary')).toHaveLength(3);
  });
});
