import { DatePipe, DecimalPipe } from '@angular/common';
import { Component, Injector, OnDestroy, OnInit, afterNextRender, computed, effect, inject, signal, untracked } from '@angular/core';
import { Subscription } from 'rxjs';
import { startOfDay } from '../core/local-dates';
import { JournalEntry, JournalService } from '../journal/journal-service';
import { Card } from '../layout/card';
import { PageLayout } from '../layout/page-layout';
import { DetectionMarksService, seriesWithoutMarked } from '../marks/detection-marks-service';
import { DayRange, Patterns, computePatterns, withinDays } from '../patterns/mood-patterns';
import { PatternsCard } from '../patterns/patterns-card';
import { weekHourGrid } from '../patterns/week-hour-grid';
import { WeekHourMap } from '../patterns/week-hour-map';
import { WeeklyReportDialog } from '../patterns/weekly-report-dialog';
import { DashboardService } from '../detection-log/dashboard-service';
import { LogEntry, Period, labelToDate } from '../detection-log/detection-log';
import { LogRealtimeService } from './log-realtime-service';
import { OccurrencePoint, OccurrencesChart } from './occurrences-chart';

const PERIODS: { value: Period; label: string; days: number; words: string }[] = [
  { value: 'daily', label: 'Daily', days: 1, words: 'today' },
  { value: '7days', label: '7 Days', days: 7, words: 'last 7 days' },
  { value: '30days', label: '30 Days', days: 30, words: 'last 30 days' },
];
/** Moods need days to compare: a single day's patterns look at the last 30. */
const PATTERN_PERIOD: Record<Period, Period> = { daily: '30days', '7days': '7days', '30days': '30days' };

/** The last local days of a period, today included: "7 Days" counts 7. */
function periodRange(period: Period, now = new Date()): DayRange {
  const back = period === 'daily' ? 0 : period === '7days' ? 6 : 29;
  return { start: startOfDay(now, -back), last: now };
}
const periodOf = (value: Period) => PERIODS.find((p) => p.value === value)!;
/** The User Timing measure of each patterns and map update, from its start until drawn. */
export const PATTERNS_MEASURE = 'morvo-patterns-drawn';
const PERIOD_SETTLE_MS = 50;

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

/** Detections over a chosen period: chart, figures and a table that grows as it is scrolled. */
@Component({
  selector: 'app-dashboard',
  imports: [PageLayout, Card, OccurrencesChart, PatternsCard, WeekHourMap, WeeklyReportDialog, DatePipe, DecimalPipe],
  templateUrl: './dashboard.html',
  styleUrl: './dashboard.css',
})
export class Dashboard implements OnInit, OnDestroy {
  private readonly dashboard = inject(DashboardService);
  private readonly realtime = inject(LogRealtimeService);
  private readonly journal = inject(JournalService);
  private readonly injector = inject(Injector);
  protected readonly marks = inject(DetectionMarksService);

  protected readonly periods = PERIODS;
  readonly batchSize = 60;
  readonly scrollThresholdPx = 120;

  protected readonly selectedPeriod = signal<Period>('7days');
  protected readonly filteredLogs = signal<LogEntry[]>([]);
  protected readonly visibleLogs = signal<LogEntry[]>([]);
  protected readonly isLoading = signal(true);
  protected readonly isUpdatingChart = signal(false);
  protected readonly isLoadingMore = signal(false);
  protected readonly hasMoreLogs = signal(false);
  protected readonly error = signal<string | null>(null);
  protected readonly chartData = signal<OccurrencePoint[]>([]);
  /** The period the chart's points were computed for. */
  protected readonly chartPeriod = signal<Period>('7days');

  protected readonly reflections = signal<JournalEntry[]>([]);
  protected readonly patterns = signal<Patterns | null>(null);
  protected readonly weekHours = signal<number[][]>([]);
  protected readonly patternsLeftOut = signal<string | null>(null);

  protected readonly periodLabel = computed(() => periodOf(this.selectedPeriod()).label);
  protected readonly patternWords = computed(() => periodOf(PATTERN_PERIOD[this.patternPeriod()]).words);
  protected readonly mapWords = computed(() => periodOf(this.patternPeriod()).words);
  /** The period's detections the figures count: those not marked as not biting. */
  protected readonly countedLogs = computed(() => this.marks.withoutMarked(this.filteredLogs()));
  protected readonly leftOut = computed(() => this.marks.leftOutAmong(this.filteredLogs()));
  protected readonly averagePerDay = computed(() => {
    const total = this.countedLogs().length;
    const days = periodOf(this.selectedPeriod()).days;
    return total === 0 ? null : total / days;
  });

  /** The period the patterns and the map were computed for. */
  protected readonly patternPeriod = signal<Period>('7days');
  private patternRequest = 0;
  private subscription: Subscription | null = null;
  private destroyed = false;

  constructor() {
    // A mark or its undo changes the figures, not the table's place.
    let seen: ReadonlySet<string> | null = null;
    effect(() => {
      const marked = this.marks.marked();
      if (seen !== null && seen !== marked) untracked(() => this.updateFigures());
      seen = marked;
    });
  }

  async ngOnInit(): Promise<void> {
    await this.realtime.start();
    if (this.destroyed) return;
    this.subscription = this.realtime.logEntries$.subscribe(() => {
      if (!this.isLoading()) this.updateContent();
    });
    await this.load();
  }

  ngOnDestroy(): void {
    this.destroyed = true;
    this.subscription?.unsubscribe();
  }

  protected async load(): Promise<void> {
    this.isLoading.set(true);
    this.error.set(null);
    try {
      await this.dashboard.loadLogData();
      await this.marks.load();
      this.reflections.set(await this.journal.getEntries());
      this.updateContent();
    } catch (error) {
      console.error('Error loading data:', error);
      this.error.set((error instanceof Error ? error.message : '') || 'Failed to load log data');
    } finally {
      this.isLoading.set(false);
    }
  }

  protected async selectPeriod(period: Period): Promise<void> {
    this.selectedPeriod.set(period);
    this.isUpdatingChart.set(true);
    // Let the overlay show before the work runs.
    await nextFrame();
    await new Promise((resolve) => setTimeout(resolve, PERIOD_SETTLE_MS));
    if (this.destroyed) return;
    this.updateContent();
    this.isUpdatingChart.set(false);
  }

  protected onTableScroll(event: Event): void {
    const table = event.target as HTMLElement;
    const fromBottom = table.scrollHeight - table.scrollTop - table.clientHeight;
    if (this.hasMoreLogs() && !this.isLoadingMore() && fromBottom < this.scrollThresholdPx) void this.addBatch();
  }

  private updateContent(): void {
    this.filteredLogs.set(this.dashboard.getFilteredLogs(this.selectedPeriod()));
    this.updateFigures();
    this.visibleLogs.set([]);
    this.hasMoreLogs.set(false);
    this.isLoadingMore.set(false);
    void this.addBatch();
  }

  /** The chart, the patterns and the map, without the detections marked as not biting. */
  private updateFigures(): void {
    const period = this.selectedPeriod();
    const marked = this.marks.markedAmong(this.dashboard.getAllLogs());
    const series = seriesWithoutMarked(this.dashboard.getChartData(period), marked, period === 'daily');
    this.chartPeriod.set(period);
    this.chartData.set(series.labels.map((label, i) => ({ x: labelToDate(label), y: series.data[i] })));
    this.schedulePatterns(period);
  }

  protected async toggleMark(entry: LogEntry): Promise<void> {
    try {
      await this.marks.setMarked(entry.timestamp, !this.marks.isMarked(entry));
    } catch (error) {
      console.error('Failed to change the mark:', error);
    }
  }

  /**
   * Patterns and map in a task of their own, after the chart and the table
   * are drawn: each stays short on a heavy log. Only the latest request runs.
   */
  private schedulePatterns(period: Period): void {
    const request = ++this.patternRequest;
    // After the frame that draws the chart and the table.
    void nextFrame().then(() => setTimeout(() => {
      if (request !== this.patternRequest || this.destroyed) return;
      const started = performance.now();
      const every = this.dashboard.getAllLogs();
      const range = periodRange(PATTERN_PERIOD[period]);
      const counted = this.marks.withoutMarked(every);
      this.patterns.set(computePatterns(counted, this.reflections(), range));
      const within = withinDays(range);
      this.patternsLeftOut.set(this.marks.leftOutAmong(every.filter((e) => within(e.timestamp))));
      this.weekHours.set(weekHourGrid(counted, periodRange(period)));
      this.patternPeriod.set(period);
      // Visible to profilers and the benchmark; not kept.
      afterNextRender(() => {
        performance.measure(PATTERNS_MEASURE, { start: started });
        performance.clearMeasures(PATTERNS_MEASURE);
      }, { injector: this.injector });
    }));
  }

  private async addBatch(): Promise<void> {
    if (this.isLoadingMore()) return;
    this.isLoadingMore.set(true);
    const list = this.filteredLogs();
    await nextFrame();
    // A new list replaced this one meanwhile; its own first batch is on the way.
    if (list !== this.filteredLogs()) return;
    const visible = list.slice(0, this.visibleLogs().length + this.batchSize);
    this.visibleLogs.set(visible);
    this.hasMoreLogs.set(visible.length < list.length);
    this.isLoadingMore.set(false);
  }
}
