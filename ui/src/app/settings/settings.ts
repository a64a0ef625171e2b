import { Component, OnDestroy, OnInit, computed, inject, signal } from '@angular/core';
import { Bell, BellOff, LucideAngularModule, Monitor, Moon, Play, RefreshCw, Sun } from 'lucide-angular';
import { DashboardService } from '../detection-log/dashboard-service';
import { AutostartService } from '../core/autostart-service';
import { NotificationService } from '../core/notification-service';
import { ALERT_SOUNDS, DEFAULT_ALERT, DEFAULT_VOLUME, PREF, keepsWatching, storedVolume } from '../core/preferences';
import { BackendService, inDesktopShell } from '../core/backend-service';
import { DetectorService } from '../detection/detector-service';
import { ThemePreference, ThemeService } from '../core/theme-service';
import { ToastService } from '../core/toast-service';
import { Card } from '../layout/card';
import { Dropdown } from '../layout/dropdown';
import { PageLayout } from '../layout/page-layout';
import { LearnedPoses } from '../marks/learned-poses';
import { Switch } from '../layout/switch';
import { CameraChoice } from './camera-choice';

/** The failure text of a preview that could not start. */
export function playbackFailureText(error: unknown): string {
  const name = (error as { name?: string } | null)?.name;
  if (name === 'NotAllowedError') return 'Failed to play alert. Audio playback blocked. Please interact with the page first.';
  if (name === 'NotSupportedError') return 'Failed to play alert. Audio format not supported.';
  const message = (error as { message?: string } | null)?.message;
  return `Failed to play alert. ${message || 'Unknown error.'}`;
}

/** Alert sound and volume, notifications, theme and launching at login. */
@Component({
  selector: 'app-settings',
  imports: [PageLayout, Card, Dropdown, Switch, CameraChoice, LearnedPoses, LucideAngularModule],
  templateUrl: './settings.html',
  styleUrl: './settings.css',
})
export class Settings implements OnInit, OnDestroy {
  private readonly dashboard = inject(DashboardService);
  private readonly autostart = inject(AutostartService);
  protected readonly notifications = inject(NotificationService);
  private readonly theme = inject(ThemeService);
  private readonly toasts = inject(ToastService);
  private readonly detector = inject(DetectorService);
  private readonly backend = inject(BackendService);

  protected readonly icons = { Bell, BellOff, Monitor, Moon, Play, RefreshCw, Sun };
  protected readonly sounds = ALERT_SOUNDS.map(({ value, label }) => ({ value, label }));
  protected readonly themes: { value: ThemePreference; name: string; line: string; icon: typeof Sun }[] = [
    { value: 'light', name: 'Light', line: 'Bright theme', icon: Sun },
    { value: 'dark', name: 'Dark', line: 'Dark theme', icon: Moon },
    { value: 'system', name: 'System', line: 'Auto detect', icon: Monitor },
  ];

  protected readonly selectedAlert = signal(DEFAULT_ALERT);
  protected readonly volume = signal(DEFAULT_VOLUME);
  protected readonly isPlaying = signal(false);
  protected readonly audioError = signal<string | null>(null);
  protected readonly autostartEnabled = signal(false);
  protected readonly keepWatching = signal(keepsWatching());
  /** Whether the desktop's panel shows Morvo; without it, closing the window ends the app. */
  protected readonly panelPresent = signal(true);
  private readonly followPanel = (): void => void this.readPanel();
  protected readonly currentTheme = this.theme.themePreference;
  /** Notification state lives in the service; this mirrors it for the template. */
  protected readonly notificationsOn = signal(false);
  protected readonly permission = signal(this.notifications.getPermissionStatus());
  protected readonly description = computed(
    () => ALERT_SOUNDS.find((s) => s.value === this.selectedAlert())?.description ?? '',
  );
  private player: HTMLAudioElement | null = null;
  private playerUrl: string | null = null;

  async ngOnInit(): Promise<void> {
    this.refreshNotificationState();
    if (inDesktopShell()) {
      window.addEventListener('morvo-panel', this.followPanel);
      void this.readPanel();
    }
    try {
      await this.dashboard.getDetectionLogFilePath();
    } catch (error) {
      console.error('Error loading log file path:', error);
    }
    const alert = localStorage.getItem(PREF.selectedAlert);
    if (alert) this.selectedAlert.set(alert);
    const volume = storedVolume();
    if (volume !== null) this.volume.set(volume);
    this.autostartEnabled.set(await this.autostart.isEnabled());
  }

  ngOnDestroy(): void {
    this.discardPlayer();
    window.removeEventListener('morvo-panel', this.followPanel);
  }

  private async readPanel(): Promise<void> {
    try {
      this.panelPresent.set(await this.backend.invoke('read_panel'));
    } catch (error) {
      console.error('Error reading whether a panel shows Morvo:', error);
    }
  }

  protected pickSound(value: string): void {
    this.selectedAlert.set(value);
    this.discardPlayer();
    this.isPlaying.set(false);
    localStorage.setItem(PREF.selectedAlert, value);
    void this.detector.syncSettings();
    console.log('Alert changed to:', value);
  }

  protected moveVolume(event: Event): void {
    const value = Math.round(Number((event.target as HTMLInputElement).value));
    this.volume.set(value);
    localStorage.setItem(PREF.alertVolume, String(value));
    void this.detector.syncSettings();
    if (this.player) this.player.volume = value / 100;
    console.log('Volume updated to:', `${value}%`);
  }

  protected async playPreview(): Promise<void> {
    this.audioError.set(null);
    console.log('Playing alert:', this.selectedAlert(), this.volume());
    this.isPlaying.set(true);
    const player = this.player ?? (await this.loadPlayer(this.selectedAlert()));
    if (!player) return;
    player.volume = this.volume() / 100;
    try {
      await player.play();
      player.onended = () => {
        console.log('Alert finished playing');
        this.isPlaying.set(false);
      };
      player.onerror = (error) => {
        console.error('Error playing alert:', error);
        this.audioError.set('Failed to play alert. File may not be found.');
        this.isPlaying.set(false);
      };
    } catch (error) {
      console.error('Error playing alert:', error);
      // A missing file fails the start as an unsupported source.
      this.audioError.set(player.error ? 'Failed to play alert. File may not be found.' : playbackFailureText(error));
      this.isPlaying.set(false);
    }
  }

  /**
   * The web view's media player takes no source from the app's own scheme, so
   * the sound is fetched and played from memory. Null when the sound could
   * not be had, or another one was picked meanwhile.
   */
  private async loadPlayer(file: string): Promise<HTMLAudioElement | null> {
    let url: string;
    try {
      const response = await fetch(`assets/${file}`);
      if (!response.ok) throw new Error(`assets/${file}: ${response.status} ${response.statusText}`);
      url = URL.createObjectURL(await response.blob());
    } catch (error) {
      console.error('Error playing alert:', error);
      if (file === this.selectedAlert()) {
        this.audioError.set('Failed to play alert. File may not be found.');
        this.isPlaying.set(false);
      }
      return null;
    }
    if (file !== this.selectedAlert()) {
      URL.revokeObjectURL(url);
      return null;
    }
    this.playerUrl = url;
    this.player = new Audio(url);
    return this.player;
  }

  protected async toggleNotifications(): Promise<void> {
    if (this.notifications.isEnabled()) {
      this.notifications.disableNotifications();
    } else {
      if (!this.notifications.hasPermission() && !(await this.notifications.requestPermission())) {
        console.log('Notification permission denied');
        this.refreshNotificationState();
        return;
      }
      this.notifications.enableNotifications();
    }
    this.refreshNotificationState();
  }

  protected testNotification(): void {
    void this.notifications.testNotification();
  }

  protected chooseTheme(theme: ThemePreference): void {
    this.theme.setTheme(theme);
  }

  protected async toggleKeepWatching(): Promise<void> {
    const on = !this.keepWatching();
    this.keepWatching.set(on);
    localStorage.setItem(PREF.keepWatching, on ? 'true' : 'false');
    if (inDesktopShell()) await this.backend.invoke('set_keep_watching', { on });
  }

  protected async toggleAutostart(): Promise<void> {
    try {
      if (this.autostartEnabled()) {
        await this.autostart.disable();
        this.autostartEnabled.set(false);
        this.toasts.info('Autostart disabled');
      } else {
        await this.autostart.enable();
        this.autostartEnabled.set(true);
        this.toasts.success('Autostart enabled - Morvo will launch on system startup');
      }
    } catch (error) {
      console.error('Failed to toggle autostart:', error);
      this.toasts.error('Failed to update autostart setting');
    }
  }

  private refreshNotificationState(): void {
    this.notificationsOn.set(this.notifications.isEnabled());
    this.permission.set(this.notifications.refreshPermission());
  }

  private discardPlayer(): void {
    if (!this.player) return;
    this.player.onended = null;
    this.player.onerror = null;
    this.player.pause();
    this.player = null;
    if (this.playerUrl) URL.revokeObjectURL(this.playerUrl);
    this.playerUrl = null;
  }
}
