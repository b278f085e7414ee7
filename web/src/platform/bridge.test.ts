import { afterEach, describe, expect, it, vi } from 'vitest';
import { holdFreedMemory, type NativeInternals } from './bridge';

describe('holdFreedMemory', () => {
  afterEach(() => {
    delete window.__WRENHAVEN_INTERNALS__;
  });

  it('asks the shell again only when half of the lease has run out', () => {
    const hold = vi.fn();
    window.__WRENHAVEN_INTERNALS__ = { holdFreedMemory: hold } as unknown as NativeInternals;
    // frames 16 ms apart over 2.5 s: a lease of 2 s asked for at 0, 1008 and 2016 ms
    for (let t = 0; t <= 2500; t += 16) holdFreedMemory(1_000_000 + t);
    expect(hold.mock.calls).toEqual([[2000], [2000], [2000]]);
    // after a quiet spell the first frame asks at once
    holdFreedMemory(1_010_000);
    expect(hold).toHaveBeenCalledTimes(4);
  });

  it('does nothing without a shell, or with one that cannot hold memory', () => {
    expect(() => holdFreedMemory(2_000_000)).not.toThrow();
    window.__WRENHAVEN_INTERNALS__ = {} as NativeInternals;
    expect(() => holdFreedMemory(3_000_000)).not.toThrow();
  });
});
