import { describe, expect, it } from 'vitest';
import { INITIAL_APP_SETTINGS } from '../../services/settingsDefaults';
import type { AppSettings, Provider } from '../../types/settings';
import {
  addProvider,
  apiHost,
  removeProvider,
  splitArgs,
  typeChange,
  updateProvider,
} from './settingsEdits';
import { NUMBER_FIELDS, readNumberField } from './numberFields';
import { mergeSettings } from './settingsMerge';

const provider = (id: string, changes: Partial<Provider> = {}): Provider => ({
  id,
  type: 'custom',
  name: id,
  apiUrl: '',
  apiKey: 'k',
  model: '',
  enabled: true,
  ...changes,
});
const settings = (changes: Partial<AppSettings> = {}): AppSettings => ({
  ...INITIAL_APP_SETTINGS,
  ...changes,
});

describe('field parsing', () => {
  it.each([
    ['', false, { value: 14 }],
    ['16', false, { value: 16 }],
    ['', true, { error: '字体大小须为 10 到 24 之间的整数' }],
    ['12px', false, { error: '字体大小须为 10 到 24 之间的整数' }],
    ['9', false, { error: '字体大小须为 10 到 24 之间的整数' }],
  ])('font size %j (bad input %s) reads %j', (text, bad, reading) => {
    expect(readNumberField({ text, bad }, NUMBER_FIELDS.fontSize)).toEqual(reading);
  });

  it('splits arguments at blanks and drops the empty pieces', () => {
    expect(splitArgs('-y  @x/y')).toEqual(['-y', '@x/y']);
    expect(splitArgs('  ')).toEqual([]);
  });

  it.each([
    ['https://api.deepseek.com/v1/chat/completions', 'api.deepseek.com'],
    ['http://127.0.0.1:8080/v1', '127.0.0.1:8080'],
    ['not a url', 'not a url'],
    ['', '未配置'],
  ])('shows the host of %j as %j', (url, host) => {
    expect(apiHost(url)).toBe(host);
  });
});

describe('provider edits', () => {
  it('activates the first added provider, and the first remaining one when the active goes', () => {
    let s = addProvider(settings(), 'deepseek');
    const first = s.providers[0].id;
    expect(s.activeProviderId).toBe(first);
    s = addProvider(s, 'custom');
    expect(s.activeProviderId).toBe(first);
    const second = s.providers[1].id;
    s = removeProvider(s, first);
    expect(s.activeProviderId).toBe(second);
    s = removeProvider(s, second);
    expect(s.activeProviderId).toBe('');
  });

  it('a type change brings the preset and keeps the key and fetched models', () => {
    const p = provider('p', { apiKey: 'sk-1', availableModels: [{ id: 'x' }] });
    const s = updateProvider(settings({ providers: [p] }), 'p', typeChange('deepseek'));
    expect(s.providers[0]).toMatchObject({
      type: 'deepseek',
      name: 'DeepSeek',
      apiUrl: 'https://api.deepseek.com/v1/chat/completions',
      model: 'deepseek-chat',
      apiKey: 'sk-1',
      availableModels: [{ id: 'x' }],
    });
    expect(typeChange('custom')).toEqual({ type: 'custom', name: '自定义', apiUrl: '', model: '' });
  });
});

describe('saving over what changed meanwhile', () => {
  it('keeps providers imported while the dialog was open and lays the user edits over them', () => {
    const base = settings({
      providers: [provider('a'), provider('b')],
      activeProviderId: 'a',
      fontSize: 14,
    });
    const edited = {
      ...base,
      fontSize: 16,
      providers: [provider('a', { name: '我的' }), provider('n')],
    };
    const current = {
      ...base,
      maxSteps: 50,
      activeProviderId: 'imported',
      providers: [provider('a'), provider('b', { model: 'm2' }), provider('imported')],
    };
    const merged = mergeSettings(base, edited, current);
    expect(merged.providers.map((p) => p.id)).toEqual(['a', 'n', 'imported']);
    expect(merged.providers[0].name).toBe('我的');
    expect(merged).toMatchObject({ fontSize: 16, maxSteps: 50, activeProviderId: 'imported' });
  });

  it('keeps an untouched provider in its present version and a choice id of provider and model', () => {
    const base = settings({ providers: [provider('a')], activeProviderId: 'a' });
    const current = {
      ...base,
      providers: [provider('a', { model: 'new' })],
      activeProviderId: 'a__m1',
    };
    const merged = mergeSettings(base, { ...base, theme: 'light' }, current);
    expect(merged.providers[0].model).toBe('new');
    expect(merged.activeProviderId).toBe('a__m1');
    expect(merged.theme).toBe('light');
  });
});
