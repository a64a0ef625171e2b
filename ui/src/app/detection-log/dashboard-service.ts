import { Injectable, inject } from '@angular/core';
import { BackendService } from '../core/backend-service';
import { addCalendarDays, formatDate, startOfDay } from '../core/local-dates';
import { ChartSeries, DetectionLogReader, LogEntry, ParsedLog, Period, formatDateTimeToHour } from './detection-log';

const WINDOW_DAYS: Record<Exclude<Period, 'daily'>, number> = { '7days': 7, '30days': 30 };

/** The detection log as entries: read, parsed, kept, and queried by period. */
@Injectable({ providedIn: 'root' })
export class DashboardService {
  private readonly backend = inject(BackendService);

  private logEntries: LogEntry[] = [];
  private isLoaded = false;
  /** Series per period and local day, for the current entries only. */
  private chartDataCache = new Map<string, ChartSeries>();
  private logSignature: string | null = null;
  /** The file's stamp when the current entries were read: while it holds, the file is unchanged. */
  private logStamp: string | null = null;
  private readonly reader = new DetectionLogReader();
  private loading: Promise<LogEntry[]> | null = null;

  /** Reads the whole log through the backend and parses it. */
  async readAndParseLogFile(): Promise<ParsedLog> {
    return this.reader.read(await this.backend.invoke('read_log_file'));
  }

  /**
   * The entries once a reading has ended (none after a failed one); null
   * before. The same list until a reading changes it: not to be modified.
   */
  loadedLogData(): LogEntry[] | null {
    return this.isLoaded ? this.logEntries : null;
  }

  loadLogData(): Promise<LogEntry[]> {
    if (this.isLoaded && this.logEntries.length > 0) return Promise.resolve(this.logEntries);
    // Callers at the same time (the shell's early start, the home page's
    // cards) share one reading.
    this.loading ??= this.loadFromFile().finally(() => (this.loading = null));
    return this.loading;
  }

  private async loadFromFile(): Promise<LogEntry[]> {
    try {
      // Asked together: the backend answers the log's commands in the order
      // asked, so the stamp still comes from before the read, and the page
      // waits for one answer rather than two in turn (at start it is busy
      // building itself between them).
      const [stamp, parsed] = await Promise.all([
        this.backend.invoke('get_log_file_stamp'),
        this.readAndParseLogFile(),
      ]);
      this.store(parsed);
      this.logStamp = stamp;
      return this.logEntries;
    } catch (error) {
      console.error('Error loading log data:', error);
      this.reset();
      return [];
    }
  }

  /** Re-reads the log; true when its signature changed (and the new entries are stored). */
  async refreshLogDataIfChanged(): Promise<boolean> {
    try {
      // The stamp is taken before the read: a write in between only costs another read.
      const stamp = await this.backend.invoke('get_log_file_stamp');
      if (stamp === this.logStamp && this.logSignature !== null) return false;
      const parsed = await this.readAndParseLogFile();
      this.logStamp = stamp;
      if (parsed.signature === this.logSignature) return false;
      this.store(parsed);
      return true;
    } catch (error) {
      console.error('Error refreshing log data:', error);
      this.reset();
      throw error;
    }
  }

  getAllLogs(): LogEntry[] {
    return [...this.logEntries];
  }

  /** The entries of a period, newest first. */
  getFilteredLogs(period: Period, now = new Date()): LogEntry[] {
    if (this.logEntries.length === 0) return [];
    const start = period === 'daily' ? startOfDay(now) : addCalendarDays(now, -WINDOW_DAYS[period]);
    const result: LogEntry[] = [];
    // Ascending entries: walk back from the newest until the window's start.
    for (let i = this.logEntries.length - 1; i >= 0 && this.logEntries[i].timestamp >= start; i--) {
      result.push(this.logEntries[i]);
    }
    return result;
  }

  getChartData(period: Period, now = new Date()): ChartSeries {
    const key = `${period} ${formatDate(now)}`;
    const cached = this.chartDataCache.get(key);
    if (cached) return cached;
    const counts =
      period === 'daily' ? this.getHourlyAggregation(now) : this.getRollingAggregation(WINDOW_DAYS[period], now);
    const labels = [...counts.keys()].sort();
    const series = { labels, data: labels.map((label) => counts.get(label) ?? 0) };
    this.chartDataCache.set(key, series);
    return series;
  }

  /** Detections per hour since today's midnight; hours without any are absent. */
  getHourlyAggregation(now = new Date()): Map<string, number> {
    const start = startOfDay(now);
    const counts = new Map<string, number>();
    for (const entry of this.logEntries) {
      if (entry.timestamp < start) continue;
      const label = formatDateTimeToHour(entry.timestamp);
      counts.set(label, (counts.get(label) ?? 0) + 1);
    }
    return counts;
  }

  get7DayAggregation(now = new Date()): Map<string, number> {
    return this.getRollingAggregation(7, now);
  }

  get30DayAggregation(now = new Date()): Map<string, number> {
    return this.getRollingAggregation(30, now);
  }

  /** Detections per day over today and the n days before it, every day present. */
  getRollingAggregation(days: number, now = new Date()): Map<string, number> {
    const counts = new Map<string, number>();
    if (this.logEntries.length === 0) return counts;
    const start = startOfDay(now, -days);
    for (const entry of this.logEntries) {
      if (entry.timestamp < start) continue;
      const label = formatDate(entry.timestamp);
      counts.set(label, (counts.get(label) ?? 0) + 1);
    }
    for (let day = 0; day <= days; day++) {
      const label = formatDate(startOfDay(start, day));
      if (!counts.has(label)) counts.set(label, 0);
    }
    return counts;
  }

  async getDetectionLogFilePath(): Promise<string> {
    try {
      return await this.backend.invoke('get_log_file_path_cmd');
    } catch (error) {
      console.error('Error getting log file path:', error);
      throw error;
    }
  }

  /** Clears the file; the kept signature makes the next change check publish. */
  async clearLogFile(): Promise<void> {
    try {
      await this.backend.invoke('clear_log_file');
    } catch (error) {
      console.error('Error clearing log file:', error);
      throw error;
    }
    this.logEntries = [];
    this.logStamp = null;
    this.isLoaded = false;
    this.chartDataCache.clear();
  }

  private store(parsed: ParsedLog): void {
    this.logEntries = parsed.entries;
    this.logSignature = parsed.signature;
    this.isLoaded = true;
    this.chartDataCache.clear();
  }

  private reset(): void {
    this.logEntries = [];
    this.logSignature = null;
    this.logStamp = null;
    this.isLoaded = true;
    this.chartDataCache.clear();
  }
}
