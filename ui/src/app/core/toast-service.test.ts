import { TestBed } from '@angular/core/testing';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ToastService } from './toast-service';

describe('ToastService', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('leaves after its duration and is gone 200 ms later', () => {
    TestBed.inject(ToastService).success('Reflections saved to /home/a/Desktop/x.html');
    const toast = document.querySelector('.toast-success');
    expect(toast?.textContent).toBe('Reflections saved to /home/a/Desktop/x.html');
    // A long path wraps between its folders, not inside a name.
    expect(toast?.querySelectorAll('.toast-message wbr')).toHaveLength(4);
    vi.advanceTimersByTime(2999);
    expect(toast?.classList.contains('toast-leaving')).toBe(false);
    vi.advanceTimersByTime(1);
    expect(toast?.classList.contains('toast-leaving')).toBe(true);
    vi.advanceTimersByTime(200);
    expect(document.querySelector('.toast-success')).toBeNull();
  });

  it('shows unknown types as info and messages as text, not markup', () => {
    TestBed.inject(ToastService).show('<b>x</b>', 'odd');
    const toast = document.querySelector('.toast-info');
    expect(toast?.querySelector('.toast-message')?.textContent).toBe('<b>x</b>');
    expect(toast?.querySelector('b')).toBeNull();
  });
});
