import { Component, Injector, OnDestroy, OnInit, inject, isDevMode, signal } from '@angular/core';
import { NavigationEnd, Router, RouterLink, RouterOutlet } from '@angular/router';
import { filter } from 'rxjs';
import { BarChart3, BookOpen, House, LucideAngularModule, LucideIconData, Settings } from 'lucide-angular';
import { AutostartService } from './core/autostart-service';
import { DetectorService } from './detection/detector-service';
import { parseLogLine } from './detection-log/detection-log';
import { DashboardService } from './detection-log/dashboard-service';
import { DetectionMarksService } from './marks/detection-marks-service';
import { NotificationService } from './core/notification-service';
import { BackendService, inDesktopShell } from './core/backend-service';
import { focusAfterRender } from './core/focus';
import { PREF, keepsWatching } from './core/preferences';
import { ThemeService } from './core/theme-service';
import { WelcomeModal } from './onboarding/welcome-modal';

interface NavItem {
  label: string;
  target: string;
  icon: LucideIconData;
  exact: boolean;
}

@Component({
  selector: 'app-root',
  imports: [RouterOutlet, RouterLink, LucideAngularModule, WelcomeModal],
  templateUrl: './app.html',
  styleUrl: './app.css',
})
export class App implements OnInit, OnDestroy {
  private readonly router = inject(Router);
  private readonly detector = inject(DetectorService);
  private readonly notifications = inject(NotificationService);
  private readonly autostart = inject(AutostartService);
  private readonly backend = inject(BackendService);
  private readonly marks = inject(DetectionMarksService);
  private readonly dashboard = inject(DashboardService);
  // Created with the shell so the stored theme applies before the first page.
  private readonly theme = inject(ThemeService);
  private readonly injector = inject(Injector);

  /** The first-launch welcome flow, shown instead of the shell until it completes. */
  readonly showWelcomeModal = signal(false);
  private detectionCleanup: (() => void) | null = null;

  protected readonly navItems: NavItem[] = [
    { label: 'Home', target: '/home', icon: House, exact: true },
    { label: 'Dashboard', target: '/dashboard', icon: BarChart3, exact: false },
    { label: 'Journal', target: '/journal', icon: BookOpen, exact: false },
    { label: 'Settings', target: '/settings', icon: Settings, exact: false },
  ];
  protected readonly currentPath = signal('/');
  private readonly suppressContextMenu = (event: Event): void => event.preventDefault();

  constructor() {
    this.router.events
      .pipe(filter((e): e is NavigationEnd => e instanceof NavigationEnd))
      .subscribe((e) => this.currentPath.set(e.urlAfterRedirects.split(/[?#]/)[0]));
  }

  ngOnInit(): void {
    // The home page's cards need the log and the marks: their readings start
    // now, while the page itself is still being built.
    if (inDesktopShell()) {
      void this.dashboard.loadLogData();
      void this.marks.load();
    }
    this.detectionCleanup = this.detector.onDetection((line) => {
      void this.notifications.showDetectionNotification((action) => {
        if (action === 'not-biting') void this.markNotBiting(line);
      });
    });
    if (!isDevMode()) document.addEventListener('contextmenu', this.suppressContextMenu);
    if (localStorage.getItem(PREF.hasCompletedWelcome) !== 'true') this.showWelcomeModal.set(true);
    void this.autostart.enableOnFirstLaunch();
    // The backend starts with closing ending the app; only the other choice needs saying.
    if (inDesktopShell() && keepsWatching()) void this.backend.invoke('set_keep_watching', { on: true });
  }

  ngOnDestroy(): void {
    this.detectionCleanup?.();
    document.removeEventListener('contextmenu', this.suppressContextMenu);
  }

  /** The notification's "Not biting": the detection it told of is marked. */
  private async markNotBiting(line: string): Promise<void> {
    try {
      await this.marks.setMarked(parseLogLine(line).timestamp, true);
    } catch (error) {
      console.error('Failed to mark the detection:', error);
    }
  }

  /** The welcome flow reports completion once; it never returns. */
  onWelcomeCompleted(): void {
    this.showWelcomeModal.set(false);
    localStorage.setItem(PREF.hasCompletedWelcome, 'true');
    // The page's title takes the focus, and a screen reader says where the user is.
    focusAfterRender(this.injector, 'app-page-header h1', 'nav a.nav-item');
  }

  protected isActive(item: NavItem): boolean {
    const path = this.currentPath();
    return item.exact ? path === item.target : path.startsWith(item.target);
  }
}
