import { DatePipe } from '@angular/common';
import { Component, Injector, OnDestroy, OnInit, afterNextRender, computed, effect, inject, signal, untracked } from '@angular/core';
import { Router } from '@angular/router';
import {
  ArrowRight,
  CalendarDays,
  ChevronLeft,
  ChevronRight,
  Info,
  LucideAngularModule,
} from 'lucide-angular';
import { Subscription } from 'rxjs';
import { ThemeService } from '../core/theme-service';
import { ArrowKeys } from '../layout/arrow-keys';
import { Card } from '../layout/card';
import { DetectionMarksService } from '../marks/detection-marks-service';
import { DashboardService } from '../detection-log/dashboard-service';
import { NONE_COLOR, getHourHeatColor } from '../detection-log/heat-colors';
import { LogEntry } from '../detection-log/detection-log';
import { LogRealtimeService } from './log-realtime-service';
import { WeeklyDigest, WeeklyDigestService } from '../detection-log/weekly-digest-service';

/** A performance mark set once the first week is on screen (bench/startup reads it). */
export const DRAWN_MARK = 'morvo:weekly-insights-drawn';

/** The week label of the card's header for a week offset. */
export function getWeekRangeText(offset: number): string {
  if (offset === 0) return 'Last 7 days';
  if (offset === -1) return 'Previous week';
  if (offset > 0) return 'Future week';
  return `${-offset} weeks ago`;
}

/** The words that name the week shown, in running text. */
export function getDateRangeDescription(offset: number): string {
  if (offset === 0) return 'last 7 days';
  if (offset === -1) return 'previous week';
  if (offset > 0) return 'this week';
  return `${-offset} weeks ago`;
}

interface HourBlock {
  hour: number;
  count: number;
  color: string;
}

/** One calendar week of detections in a card, with week navigation. */
@Component({
  selector: 'app-weekly-insights',
  imports: [ArrowKeys, Card, DatePipe, LucideAngularModule],
  templateUrl: './weekly-insights.html',
  styleUrl: './weekly-insights.css',
})
export class WeeklyInsights implements OnInit, OnDestroy {
  private readonly dashboard = inject(DashboardService);
  private readonly realtime = inject(LogRealtimeService);
  private readonly digests = inject(WeeklyDigestService);
  private readonly router = inject(Router);
  private readonly theme = inject(ThemeService);
  private readonly injector = inject(Injector);
  private readonly marks = inject(DetectionMarksService);
  /** "3 marked as not biting" in the week shown, when any. */
  protected readonly leftOut = signal<string | null>(null);

  protected readonly icons = { ArrowRight, CalendarDays, ChevronLeft, ChevronRight, Info };
  protected readonly legend = [
    { label: 'None', color: NONE_COLOR },
    { label: 'Low', color: 'rgba(250, 204, 21, 0.5)' },
    { label: 'Medium', color: 'rgba(251, 146, 60, 0.6)' },
    { label: 'High', color: 'rgba(239, 68, 68, 0.7)' },
  ];
  /** Each mark stands under the middle of its hour's block. */
  protected readonly hourMarks = [0, 6, 12, 18, 23].map((hour) => ({ column: hour + 1, label: `${hour}:00` }));

  protected readonly isLoadingDigest = signal(true);
  protected readonly weeklyDigest = signal<WeeklyDigest | null>(null);
  protected readonly currentWeekOffset = signal(0);
  private allLogEntries: LogEntry[] = [];

  protected readonly weekLabel = computed(() => getWeekRangeText(this.currentWeekOffset()));
  protected readonly rangeWords = computed(() => getDateRangeDescription(this.currentWeekOffset()));
  protected readonly hours = computed<HourBlock[]>(() => {
    const hourly = this.weeklyDigest()?.hourlyBreakdown ?? new Map<number, number>();
    const highest = Math.max(0, ...hourly.values());
    const dark = this.theme.effectiveTheme() === 'dark';
    return Array.from({ length: 24 }, (_, hour) => {
      const count = hourly.get(hour) ?? 0;
      return { hour, count, color: getHourHeatColor(count, highest, dark) };
    });
  });

  private subscription: Subscription | null = null;
  private destroyed = false;

  constructor() {
    let seen: ReadonlySet<string> | null = null;
    effect(() => {
      const marked = this.marks.marked();
      if (seen !== null && seen !== marked && !this.isLoadingDigest()) untracked(() => this.computeDigest());
      seen = marked;
    });
  }

  async ngOnInit(): Promise<void> {
    // Read already (the shell starts the readings at start-up; a later visit
    // finds them kept): the first paint shows the week, with no placeholder
    // between.
    const read = this.dashboard.loadedLogData();
    if (read && this.marks.isLoaded()) this.showFirstWeek(read);
    await this.realtime.start();
    if (this.destroyed) return;
    // Each reading that changed the log brings new entries; the stream's
    // first value is the reading the week may already show.
    this.subscription = this.realtime.logEntries$.subscribe(() => {
      const entries = this.dashboard.loadedLogData();
      if (this.isLoadingDigest() || !entries || entries === this.allLogEntries) return;
      this.allLogEntries = entries;
      this.computeDigest();
    });
    if (!this.isLoadingDigest()) return;
    const entries = await this.dashboard.loadLogData();
    await this.marks.load();
    if (this.destroyed) return;
    this.showFirstWeek(entries);
  }

  private showFirstWeek(entries: LogEntry[]): void {
    this.allLogEntries = entries;
    this.computeDigest();
    this.isLoadingDigest.set(false);
    // A task queued from the next frame runs once that frame is painted.
    afterNextRender(() => requestAnimationFrame(() => setTimeout(() => performance.mark(DRAWN_MARK))), {
      injector: this.injector,
    });
  }

  ngOnDestroy(): void {
    this.destroyed = true;
    this.subscription?.unsubscribe();
  }

  protected previousWeek(): void {
    this.currentWeekOffset.update((offset) => offset - 1);
    this.computeDigest();
  }

  protected nextWeek(): void {
    if (this.currentWeekOffset() > 0) return;
    this.currentWeekOffset.update((offset) => offset + 1);
    this.computeDigest();
  }

  protected seeAllDetails(): void {
    void this.router.navigate(['/dashboard']);
  }

  private computeDigest(): void {
    try {
      const counted = this.marks.withoutMarked(this.allLogEntries);
      const digest = this.digests.generateWeeklyDigestForWeek(counted, this.currentWeekOffset());
      this.weeklyDigest.set(digest);
      this.leftOut.set(
        this.marks.leftOutAmong(
          this.allLogEntries.filter((e) => e.timestamp >= digest.weekStart && e.timestamp <= digest.weekEnd),
        ),
      );
    } catch (error) {
      console.error('Error loading weekly digest:', error);
      this.weeklyDigest.set(null);
    }
  }
}
