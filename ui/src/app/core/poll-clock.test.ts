import { TestBed } from '@angular/core/testing';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PollClock } from './poll-clock';

describe('PollClock', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('keeps each period and lets pollers started apart fire together where their periods meet', () => {
    const clock = TestBed.inject(PollClock);
    const start = performance.now();
    const beats: Record<string, number[]> = { two: [], three: [] };
    const stopTwo = clock.every(2000, () => beats['two'].push(performance.now() - start));
    vi.advanceTimersByTime(700);
    const stopThree = clock.every(3000, () => beats['three'].push(performance.now() - start));
    vi.advanceTimersByTime(12_300);
    expect(beats['two']).toEqual([2000, 4000, 6000, 8000, 10_000, 12_000]);
    expect(beats['three']).toEqual([3000, 6000, 9000, 12_000]);

    stopTwo();
    stopThree();
    vi.advanceTimersByTime(60_000);
    expect(beats['two']).toHaveLength(6);
    expect(beats['three']).toHaveLength(4);
  });

  it('rests while the window is hidden and ticks once as it shows again', () => {
    const clock = TestBed.inject(PollClock);
    let visibility: DocumentVisibilityState = 'visible';
    const spy = vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
    let ticks = 0;
    const stop = clock.every(1000, () => ticks++);
    vi.advanceTimersByTime(2000);
    expect(ticks).toBe(2);
    visibility = 'hidden';
    vi.advanceTimersByTime(10_000);
    expect(ticks).toBe(2);
    expect(vi.getTimerCount()).toBe(0); // no timer wakes a hidden page
    visibility = 'visible';
    document.dispatchEvent(new Event('visibilitychange'));
    expect(ticks).toBe(3);
    vi.advanceTimersByTime(1000);
    expect(ticks).toBe(4);
    stop();
    spy.mockRestore();
  });
});
