import { act, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ChatWarmup } from './ChatWarmup';

describe('the warm-up answer', () => {
  afterEach(() => vi.useRealTimers());

  it('is drawn once per page, out of sight, and leaves nothing behind', async () => {
    vi.useFakeTimers();
    const first = render(<ChatWarmup theme="dark" />);
    expect(first.container.innerHTML).toBe('');
    act(() => vi.advanceTimersByTime(1_000));
    const sample = first.container.querySelector('.chat-warmup');
    expect(sample?.getAttribute('aria-hidden')).toBe('true');
    expect(sample?.querySelectorAll('pre').length).toBe(4);
    expect(sample?.querySelector('table, blockquote, strong, em')).not.toBeNull();
    // removed two frames later
    for (let i = 0; i < 3; i++) act(() => vi.advanceTimersByTime(20));
    expect(first.container.innerHTML).toBe('');

    const second = render(<ChatWarmup theme="dark" />);
    act(() => vi.advanceTimersByTime(1_000));
    expect(second.container.innerHTML).toBe('');
  });
});
