import { TestBed } from '@angular/core/testing';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ThemeService } from './theme-service';

describe('ThemeService', () => {
  let systemDark = false;
  const listeners: ((e: { matches: boolean }) => void)[] = [];

  beforeEach(() => {
    vi.spyOn(console, 'log').mockImplementation(() => {});
    localStorage.clear();
    document.documentElement.classList.remove('dark');
    listeners.length = 0;
    systemDark = false;
    vi.stubGlobal('matchMedia', () => ({
      get matches() {
        return systemDark;
      },
      addEventListener: (_: string, l: (e: { matches: boolean }) => void) => listeners.push(l),
    }));
  });

  afterEach(() => {
    TestBed.resetTestingModule();
    vi.unstubAllGlobals();
  });

  const isDark = () => document.documentElement.classList.contains('dark');

  it('treats an unknown stored choice as system and writes it back', () => {
    localStorage.setItem('theme-preference', 'blue');
    const theme = TestBed.inject(ThemeService);
    expect(theme.getTheme()).toBe('system');
    expect(localStorage.getItem('theme-preference')).toBe('system');
  });

  it('applies a stored dark choice at once', () => {
    localStorage.setItem('theme-preference', 'dark');
    TestBed.inject(ThemeService);
    expect(isDark()).toBe(true);
  });

  it('follows the system only while the choice is system', () => {
    const theme = TestBed.inject(ThemeService);
    expect(isDark()).toBe(false);
    systemDark = true;
    listeners.forEach((l) => l({ matches: true }));
    expect(isDark()).toBe(true);
    expect(theme.getEffectiveTheme()).toBe('dark');
    theme.setTheme('light');
    listeners.forEach((l) => l({ matches: true }));
    expect(isDark()).toBe(false);
    expect(localStorage.getItem('theme-preference')).toBe('light');
  });
});
