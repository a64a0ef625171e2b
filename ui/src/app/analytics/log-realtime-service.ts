import { Injectable, OnDestroy, inject } from '@angular/core';
import { BehaviorSubject, Observable } from 'rxjs';
import { PollClock } from '../core/poll-clock';
import { DashboardService } from '../detection-log/dashboard-service';
import { LogEntry } from '../detection-log/detection-log';

/** The User Timing measure of each change check, subscribers' updates included. */
export const LOG_CHECK_MEASURE = 'morvo-log-check';

/** The backend's word that the detection log changed (its file monitor). */
export const LOG_CHANGED_EVENT = 'morvo-log-changed';

/**
 * Keeps the analytics pages current: once started, checks the detection log
 * whenever the backend says the file changed, and publishes the entries when
 * they did. A timer every three seconds woke the page all day for a file that
 * changes a few times an hour; a slow check remains for a file monitor that
 * could not be set up.
 */
@Injectable({ providedIn: 'root' })
export class LogRealtimeService implements OnDestroy {
  private readonly dashboard = inject(DashboardService);
  private readonly clock = inject(PollClock);

  readonly refreshIntervalMs = 60e3;
  private readonly logEntriesSubject = new BehaviorSubject<LogEntry[]>([]);
  /** The latest entries at once, then every publication. */
  readonly logEntries$: Observable<LogEntry[]> = this.logEntriesSubject.asObservable();
  private stopRefreshes: (() => void) | undefined;
  private isRefreshing = false;
  private changedMeanwhile = false;
  private isStarted = false;

  async start(): Promise<void> {
    if (this.isStarted) return;
    this.isStarted = true;
    await this.loadInitial();
    window.addEventListener(LOG_CHANGED_EVENT, this.onLogChanged);
    const stopTimer = this.clock.every(this.refreshIntervalMs, () => void this.refresh());
    this.stopRefreshes = () => {
      stopTimer();
      window.removeEventListener(LOG_CHANGED_EVENT, this.onLogChanged);
    };
  }

  private readonly onLogChanged = (): void => {
    // A change during a check may come after its reading: look again once it ends.
    if (this.isRefreshing) this.changedMeanwhile = true;
    else void this.refresh();
  };

  async loadInitial(): Promise<void> {
    const entries = await this.dashboard.loadLogData();
    this.logEntriesSubject.next([...entries]);
  }

  async refresh(): Promise<void> {
    if (this.isRefreshing) return;
    this.isRefreshing = true;
    const started = performance.now();
    try {
      if (await this.dashboard.refreshLogDataIfChanged()) this.logEntriesSubject.next(this.dashboard.getAllLogs());
    } catch (error) {
      console.error('Error refreshing log data:', error);
    } finally {
      this.isRefreshing = false;
      // Visible to profilers and the benchmark (through a PerformanceObserver); not kept.
      performance.measure(LOG_CHECK_MEASURE, { start: started });
      performance.clearMeasures(LOG_CHECK_MEASURE);
      if (this.changedMeanwhile) {
        this.changedMeanwhile = false;
        void this.refresh();
      }
    }
  }

  stop(): void {
    this.stopRefreshes?.();
    this.stopRefreshes = undefined;
    this.isStarted = false;
  }

  ngOnDestroy(): void {
    this.stop();
    this.logEntriesSubject.complete();
  }
}
