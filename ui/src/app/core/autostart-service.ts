import { Injectable, inject } from '@angular/core';
import { BackendService } from './backend-service';
import { PREF } from './preferences';

/** Launching at login, through the shell's autostart plug-in. */
@Injectable({ providedIn: 'root' })
export class AutostartService {
  private readonly backend = inject(BackendService);

  async isEnabled(): Promise<boolean> {
    try {
      return await this.backend.invoke('plugin:autostart|is_enabled');
    } catch (error) {
      console.error('Failed to check autostart status:', error);
      return false;
    }
  }

  async enable(): Promise<void> {
    try {
      await this.backend.invoke('plugin:autostart|enable');
      console.log('Autostart enabled successfully');
    } catch (error) {
      console.error('Failed to enable autostart:', error);
      throw error;
    }
  }

  async disable(): Promise<void> {
    try {
      await this.backend.invoke('plugin:autostart|disable');
      console.log('Autostart disabled successfully');
    } catch (error) {
      console.error('Failed to disable autostart:', error);
      throw error;
    }
  }

  /** Switches launching at login on once, on the first launch; later the user decides. */
  async enableOnFirstLaunch(): Promise<void> {
    if (localStorage.getItem(PREF.hasEnabledAutostart)) return;
    try {
      await this.enable();
      localStorage.setItem(PREF.hasEnabledAutostart, 'true');
      console.log('Autostart enabled on first launch');
    } catch (error) {
      console.error('Failed to enable autostart on first launch:', error);
    }
  }
}
