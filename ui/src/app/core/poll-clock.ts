import { Injectable } from '@angular/core';

/**
 * One beat for the page's pollers: each poller fires on the multiples of its
 * period counted from a common origin, so pollers whose periods meet (two and
 * three seconds meet every six) wake the page together rather than apart.
 * Every waking costs the web view far more than the work it does. While the
 * window is hidden or minimised the pollers rest, with no timer at all, and
 * each ticks once as the window shows again.
 */
@Injectable({ providedIn: 'root' })
export class PollClock {
  private readonly origin = performance.now();
  private readonly resting = new Set<() => void>();

  constructor() {
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden') return;
      const waking = [...this.resting];
      this.resting.clear();
      for (const wake of waking) wake();
    });
  }

  /** Calls tick every periodMs until the returned function is called. */
  every(periodMs: number, tick: () => void): () => void {
    let due = this.beatAfter(performance.now(), periodMs);
    let timer: ReturnType<typeof setTimeout> | undefined;
    const schedule = (): void => {
      timer = setTimeout(run, Math.max(0, due - performance.now()));
    };
    const wake = (): void => {
      due = this.beatAfter(performance.now(), periodMs);
      schedule();
      tick();
    };
    const run = (): void => {
      if (document.visibilityState === 'hidden') {
        this.resting.add(wake);
        return;
      }
      due += periodMs;
      const now = performance.now();
      // After a suspend or a long task, beats that already passed are skipped.
      if (due <= now) due = this.beatAfter(now, periodMs);
      schedule();
      tick();
    };
    schedule();
    return () => {
      clearTimeout(timer);
      this.resting.delete(wake);
    };
  }

  private beatAfter(now: number, periodMs: number): number {
    return this.origin + (Math.floor((now - this.origin) / periodMs) + 1) * periodMs;
  }
}
