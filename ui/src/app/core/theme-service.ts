import { Injectable, signal } from '@angular/core';
import { PREF } from './preferences';

export type ThemePreference = 'light' | 'dark' | 'system';
export type EffectiveTheme = 'light' | 'dark';

const DARK_QUERY = '(prefers-color-scheme: dark)';

export function parseThemePreference(stored: string | null): ThemePreference {
  return stored === 'light' || stored === 'dark' || stored === 'system' ? stored : 'system';
}

/** Applies the light, dark or system theme as the class "dark" on the root element. */
@Injectable({ providedIn: 'root' })
export class ThemeService {
  readonly THEME_KEY = PREF.theme;
  private readonly preference = signal<ThemePreference>(parseThemePreference(localStorage.getItem(PREF.theme)));
  private readonly effective = signal<EffectiveTheme>('light');
  /** The user's choice. */
  readonly themePreference = this.preference.asReadonly();
  /** The theme shown: the choice, with "system" resolved. */
  readonly effectiveTheme = this.effective.asReadonly();
  private readonly media = window.matchMedia?.(DARK_QUERY);

  constructor() {
    this.apply();
    this.media?.addEventListener('change', (event) => {
      if (this.themePreference() !== 'system') return;
      this.show(event.matches ? 'dark' : 'light');
    });
  }

  setTheme(choice: ThemePreference): void {
    this.preference.set(choice);
    this.apply();
  }

  getTheme(): ThemePreference {
    return this.themePreference();
  }

  getEffectiveTheme(): EffectiveTheme {
    return this.effectiveTheme();
  }

  private apply(): void {
    const choice = this.themePreference();
    this.show(choice === 'system' ? (this.media?.matches ? 'dark' : 'light') : choice);
    localStorage.setItem(this.THEME_KEY, choice);
  }

  private show(theme: EffectiveTheme): void {
    this.effective.set(theme);
    const root = document.documentElement;
    if (theme === 'dark') {
      root.classList.add('dark');
      console.log('Theme switched to dark mode');
    } else {
      root.classList.remove('dark');
      console.log('Theme switched to light mode');
    }
  }
}
