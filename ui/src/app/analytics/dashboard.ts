import { DatePipe, DecimalPipe } from '@angular/common';
import { Component, OnDestroy, OnInit, computed, inject, signal } from '@angular/core';
import { Subscription } from 'rxjs';
import { Card } from '../layout/card';
import { PageLayout } from '../layout/page-layout';
import { DashboardService } from './dashboard-service';
import { LogEntry, Period, labelToDate } from './detection-log';
import { LogRealtimeService } from './log-realtime-service';
import { OccurrencePoint, OccurrencesChart } from './occurrences-chart';

const PERIODS: { value: Period; label: string; days: number }[] = [
  { value: 'daily', label: 'Daily', days: 1 },
  { value: '7days', label: '7 Days', days: 7 },
  { value: '30days', label: '30 Days', days: 30 },
];
const PERIOD_SETTLE_MS = 50;

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

/** Detections over a chosen period: chart, figures and a table that grows as it is scrolled. */
@Component({
  selector: 'app-dashboard',
  imports: [PageLayout, Card, OccurrencesChart, DatePipe, DecimalPipe],
  templateUrl: './dashboard.html',
  styleUrl: './dashboard.css',
})
export class Dashboard implements OnInit, OnDestroy {
  private readonly dashboard = inject(DashboardService);
  private readonly realtime = inject(LogRealtimeService);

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

  protected readonly periodLabel = computed(() => PERIODS.find((p) => p.value === this.selectedPeriod())!.label);
  protected readonly averagePerDay = computed(() => {
    const total = this.filteredLogs().length;
    const days = PERIODS.find((p) => p.value === this.selectedPeriod())!.days;
    return total === 0 ? null : total / days;
  });

  private subscription: Subscription | null = null;
  private destroyed = false;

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
    const period = this.selectedPeriod();
    const series = this.dashboard.getChartData(period);
    this.chartPeriod.set(period);
    this.chartData.set(series.labels.map((label, i) => ({ x: labelToDate(label), y: series.data[i] })));
    this.filteredLogs.set(this.dashboard.getFilteredLogs(period));
    this.visibleLogs.set([]);
    this.hasMoreLogs.set(false);
    this.isLoadingMore.set(false);
    void this.addBatch();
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
