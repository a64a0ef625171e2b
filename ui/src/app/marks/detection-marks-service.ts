import { Injectable, computed, inject, signal } from '@angular/core';
import { ChartSeries, LogEntry, formatDateTimeToHour, parseLogLine } from '../detection-log/detection-log';
import { BackendService, inDesktopShell } from '../core/backend-service';
import { formatDate, zeroPad } from '../core/local-dates';

/** A detection's key among the marks: its timestamp as the log writes it, YYYY-MM-DD HH:MM:SS. */
export function markKey(timestamp: Date): string {
  const time = [timestamp.getHours(), timestamp.getMinutes(), timestamp.getSeconds()].map((n) => zeroPad(n)).join(':');
  return `${formatDate(timestamp)} ${time}`;
}

/** "3 marked as not biting" */
export const leftOutText = (count: number): string => `${count.toLocaleString('en-US')} marked as not biting`;

/**
 * The user's word that a detection was not nail biting. Marked detections
 * stay in the log and the table, but the figures leave them out and say so.
 */
@Injectable({ providedIn: 'root' })
export class DetectionMarksService {
  private readonly backend = inject(BackendService);
  private readonly marks = signal<ReadonlySet<string>>(new Set());
  private loading: Promise<void> | null = null;

  /** The marked keys; a new set after every change. */
  readonly marked = this.marks.asReadonly();
  /** The marked moments, read as the log's lines are: checking an entry costs one lookup. */
  private readonly markedTimes = computed(() => new Set([...this.marks()].map((key) => parseLogLine(key).timestamp.getTime())));

  /** Reads the marks once (later calls wait for the same reading). */
  load(): Promise<void> {
    this.loading ??= (async () => {
      if (!inDesktopShell()) return;
      try {
        this.marks.set(new Set(await this.backend.invoke('read_detection_marks')));
      } catch (error) {
        console.error('Failed to read the detection marks:', error);
      }
    })();
    return this.loading;
  }

  isMarked(entry: LogEntry): boolean {
    return this.markedTimes().has(entry.timestamp.getTime());
  }

  /** Marks a detection as not biting, or takes the mark back. */
  async setMarked(timestamp: Date, marked: boolean): Promise<void> {
    const marks = await this.backend.invoke('set_detection_mark', { timestamp: markKey(timestamp), marked });
    this.marks.set(new Set(marks));
  }

  /** The entries the figures count. */
  withoutMarked<T extends LogEntry>(entries: readonly T[]): T[] {
    const marked = this.markedTimes();
    return marked.size ? entries.filter((e) => !marked.has(e.timestamp.getTime())) : [...entries];
  }

  /** The entries the figures leave out. */
  markedAmong<T extends LogEntry>(entries: readonly T[]): T[] {
    const marked = this.markedTimes();
    return marked.size ? entries.filter((e) => marked.has(e.timestamp.getTime())) : [];
  }
}

/** A chart series with the marked detections taken out; labels left at 0 by the hourly view drop out. */
export function seriesWithoutMarked(series: ChartSeries, marked: readonly LogEntry[], hourly: boolean): ChartSeries {
  if (!marked.length) return series;
  const counts = new Map(series.labels.map((label, i) => [label, series.data[i]]));
  for (const entry of marked) {
    const label = hourly ? formatDateTimeToHour(entry.timestamp) : formatDate(entry.timestamp);
    const count = counts.get(label);
    if (count !== undefined) counts.set(label, Math.max(0, count - 1));
  }
  const labels = series.labels.filter((label) => !hourly || counts.get(label)! > 0);
  return { labels, data: labels.map((label) => counts.get(label)!) };
}
