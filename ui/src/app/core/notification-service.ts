import { Injectable, OnDestroy, inject } from '@angular/core';
import { Router } from '@angular/router';
import { BackendService } from './backend-service';
import { PREF } from './preferences';

export type NotificationPermissionState = 'default' | 'granted' | 'denied';

const ACTIVE_PERIOD_MS = 12_000;
const DETECTION_AUTO_CLOSE_MS = 10_000;
const TEST_AUTO_CLOSE_MS = 5_000;
const ICON = '/assets/logo.png';

/** Desktop notifications on detection, at most one per 12 seconds; a click leads to the journal. */
/** The buttons of a detection's notification: "open-journal" is handled like a click by the shell. */
const DETECTION_ACTIONS = [
  { action: 'not-biting', title: 'Not biting' },
  { action: 'open-journal', title: 'Open journal' },
];

@Injectable({ providedIn: 'root' })
export class NotificationService implements OnDestroy {
  private readonly backend = inject(BackendService);
  private readonly router = inject(Router);

  private permission: NotificationPermissionState = 'default';
  private notificationsEnabled = false;
  private detectionNotificationActive = false;
  private activeNotification: Notification | null = null;
  private activeNotificationTimeout: ReturnType<typeof setTimeout> | null = null;
  private expectingNotificationClick = false;
  private readonly onWindowFocus = (): void => {
    if (!this.expectingNotificationClick) return;
    this.expectingNotificationClick = false;
    this.backend.invoke('focus_window').catch((error: unknown) => console.error('Failed to focus window:', error));
    void this.router.navigate(['/journal']);
  };

  constructor() {
    this.loadSettings();
    void this.checkPermission().then(() => this.setupClickHandling());
  }

  ngOnDestroy(): void {
    window.removeEventListener('focus', this.onWindowFocus);
    this.endActivePeriod();
  }

  isEnabled(): boolean {
    return this.notificationsEnabled;
  }

  hasPermission(): boolean {
    return this.permission === 'granted';
  }

  getPermissionStatus(): NotificationPermissionState {
    return this.permission;
  }

  enableNotifications(): void {
    this.notificationsEnabled = true;
    this.saveSettings();
  }

  disableNotifications(): void {
    this.notificationsEnabled = false;
    this.saveSettings();
  }

  async requestPermission(): Promise<boolean> {
    try {
      if (this.permission === 'granted') return true;
      if (!('Notification' in window)) {
        console.warn('Notifications not supported');
        return false;
      }
      this.permission = (await Notification.requestPermission()) as NotificationPermissionState;
      this.saveSettings();
      return this.permission === 'granted';
    } catch (error) {
      console.error('Error requesting notification permission:', error);
      return false;
    }
  }

  /**
   * The notification of a detection, with the actions "Not biting" and
   * "Open journal" (a click also opens the journal); onAction hears the first.
   */
  async showDetectionNotification(onAction?: (action: string) => void): Promise<void> {
    if (this.detectionNotificationActive) {
      console.log('[NotificationService] Skipping notification: one is already active');
      return;
    }
    if (!this.notificationsEnabled) {
      console.log('[NotificationService] Notifications are disabled');
      return;
    }
    if (this.permission !== 'granted') {
      console.log('[NotificationService] No notification permission');
      return;
    }
    try {
      this.expectingNotificationClick = true;
      const notification = new Notification('Nail Biting Detected', {
        body: "I'm detecting you're biting your nails, let's talk about it",
        icon: ICON,
        badge: ICON,
        tag: 'nail-biting-detection',
        requireInteraction: true,
        silent: false,
        actions: DETECTION_ACTIONS,
      } as NotificationOptions);
      notification.onclick = () => {
        this.expectingNotificationClick = false;
        window.focus();
        void this.router.navigate(['/journal']);
        notification.close();
        this.endActivePeriod();
      };
      (notification as Notification & { onaction: ((event: Event & { action?: string }) => void) | null }).onaction = (
        event,
      ) => {
        // Answered on the notification itself: no journal when the window next gains focus.
        this.expectingNotificationClick = false;
        if (event.action) onAction?.(event.action);
        notification.close();
        this.endActivePeriod();
      };
      notification.onclose = () => this.endActivePeriod();
      notification.onerror = () => this.endActivePeriod();
      setTimeout(() => notification.close(), DETECTION_AUTO_CLOSE_MS);
      this.activeNotification = notification;
      this.markActivePeriod();
    } catch (error) {
      console.error('[NotificationService] Failed to show notification:', error);
      this.endActivePeriod();
    }
  }

  async testNotification(): Promise<void> {
    try {
      if (this.permission !== 'granted' && !(await this.requestPermission())) return;
      const notification = new Notification('Test Notification', {
        body: 'This is how notifications will appear when nail-biting is detected',
        icon: ICON,
        badge: ICON,
        tag: 'test-notification',
      } as NotificationOptions);
      notification.onclick = () => {
        window.focus();
        void this.router.navigate(['/journal']);
        notification.close();
      };
      setTimeout(() => notification.close(), TEST_AUTO_CLOSE_MS);
    } catch (error) {
      console.error('Error showing test notification:', error);
    }
  }

  private loadSettings(): void {
    const stored = localStorage.getItem(PREF.notificationSettings);
    if (stored === null) return;
    try {
      const parsed = JSON.parse(stored) as { enabled?: unknown } | null;
      this.notificationsEnabled = parsed?.enabled === true;
    } catch (error) {
      console.error('Failed to parse notification settings, resetting them:', error);
      this.notificationsEnabled = false;
      localStorage.removeItem(PREF.notificationSettings);
    }
  }

  private saveSettings(): void {
    localStorage.setItem(
      PREF.notificationSettings,
      JSON.stringify({ enabled: this.notificationsEnabled, permission: this.permission }),
    );
  }

  private async checkPermission(): Promise<void> {
    if ('Notification' in window && this.permission === 'default' && Notification.permission === 'granted') {
      this.permission = 'granted';
    }
  }

  /**
   * Takes the desktop's current answer (granted, or denied where no
   * notification server runs) for pages that show it, such as the settings.
   */
  refreshPermission(): NotificationPermissionState {
    if ('Notification' in window && Notification.permission !== 'default') {
      this.permission = Notification.permission as NotificationPermissionState;
    }
    return this.permission;
  }

  private setupClickHandling(): void {
    window.addEventListener('focus', this.onWindowFocus);
  }

  private markActivePeriod(): void {
    this.detectionNotificationActive = true;
    if (this.activeNotificationTimeout) clearTimeout(this.activeNotificationTimeout);
    this.activeNotificationTimeout = setTimeout(() => this.endActivePeriod(), ACTIVE_PERIOD_MS);
  }

  private endActivePeriod(): void {
    const active = this.activeNotification;
    this.activeNotification = null;
    this.detectionNotificationActive = false;
    if (this.activeNotificationTimeout) clearTimeout(this.activeNotificationTimeout);
    this.activeNotificationTimeout = null;
    try {
      active?.close();
    } catch {
      // closing a notification that is already gone is harmless
    }
  }
}
