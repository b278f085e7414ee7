import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { useToast } from './useToast';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

it('shows a second toast anew and hides it 5,000 ms after the second call', () => {
  const { result } = renderHook(() => useToast());
  act(() => result.current.showToast('配置已重新加载'));
  const first = result.current.toast!;
  act(() => vi.advanceTimersByTime(3_000));
  act(() => result.current.showToast('配置已重新加载'));
  const second = result.current.toast!;
  expect(second.text).toBe('配置已重新加载');
  // a new key remounts the element, so its fade starts over
  expect(second.key).not.toBe(first.key);
  act(() => vi.advanceTimersByTime(4_999));
  expect(result.current.toast).toBe(second);
  act(() => vi.advanceTimersByTime(1));
  expect(result.current.toast).toBeNull();
});
