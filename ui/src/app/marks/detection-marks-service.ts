import { Injectable, computed, inject, signal } from '@angular/core';
import { ChartSeries, LogEntry, formatDateTimeToHour, parseLogLine } from '../detection-log/detection-log';
import { BackendService, inDesktopShell } from '../core/backend-service';
import { formatDate, zeroPad } from '../core/local-dates';

/** A detection's key among the marks: its timestamp as the log writes it, YYYY-MM-DD HH:MM:SS. */
export function markKey(timestamp: Date): string {
  const time = [timestamp.getHours(), timestamp.getMinutes(), timestamp.getSeconds()].map((n) => zeroPad(n)).join(':');
  return `${formatDate(timestamp)} ${time}`;
}

/** Where the page keeps the detections the welcome flow's detection test made. */
export const SETUP_TEST_KEY = 'setupTestDetections';

/** "3 marked as not biting", "2 from the setup test", or both joined. */
export function leftOutText(marked: number, setupTests: number): string {
  const parts: string[] = [];
  if (marked) parts.push(`${marked.toLocaleString('en-US')} marked as not biting`);
  if (setupTests) parts.push(`${setupTests.toLocaleString('en-US')} from the setup test`);
  return parts.join(', ');
}

function storedSetupTests(): ReadonlySet<string> {
  try {
    const keys: unknown = JSON.parse(localStorage.getItem(SETUP_TEST_KEY) ?? '[]');
    return new Set(Array.isArray(keys) ? keys.filter((k): k is string => typeof k === 'string') : []);
  } catch {
    return new Set();
  }
}

/**
 * The user's word that a detection was not nail biting. Marked detections
 * stay in the log and the table, but the figures leave them out and say so.
 * The detections of the welcome flow's test are left out the same way, under
 * their own reason (they teach the detector nothing).
 */
@Injectable({ providedIn: 'root' })
export class DetectionMarksService {
  private readonly backend = inject(BackendService);
  private readonly marks = signal<ReadonlySet<string>>(new Set());
  private loading: Promise<void> | null = null;
  private loaded = false;

  /** The marked keys; a new set after every change. */
  readonly marked = this.marks.asReadonly();
  private readonly setupTests = signal<ReadonlySet<string>>(storedSetupTests());
  /** The moments left out, read as the log's lines are: checking an entry costs one lookup. */
  private readonly markedTimes = computed(() => timesOf(this.marks()));
  private readonly setupTestTimes = computed(() => timesOf(this.setupTests()));
  private readonly leftOutTimes = computed(() => new Set([...this.markedTimes(), ...this.setupTestTimes()]));

  /** Reads the marks once (later calls wait for the same reading). */
  load(): Promise<void> {
    this.loading ??= (async () => {
      if (inDesktopShell()) {
        try {
          this.marks.set(new Set(await this.backend.invoke('read_detection_marks')));
        } catch (error) {
          console.error('Failed to read the detection marks:', error);
        }
      }
      this.loaded = true;
    })();
    return this.loading;
  }

  /** Whether the reading that load() starts has ended, well or not. */
  isLoaded(): boolean {
    return this.loaded;
  }

  isMarked(entry: LogEntry): boolean {
    return this.markedTimes().has(entry.timestamp.getTime());
  }

  /** Marks a detection as not biting, or takes the mark back. */
  async setMarked(timestamp: Date, marked: boolean): Promise<void> {
    const marks = await this.backend.invoke('set_detection_mark', { timestamp: markKey(timestamp), marked });
    this.marks.set(new Set(marks));
  }

  isSetupTest(entry: LogEntry): boolean {
    return this.setupTestTimes().has(entry.timestamp.getTime());
  }

  /** Leaves the detection of this log line, made by the welcome flow's test, out of the figures. */
  keepOutAsSetupTest(line: string): void {
    let timestamp: Date;
    try {
      timestamp = parseLogLine(line).timestamp;
    } catch {
      return; // not a detection's line
    }
    const keys = new Set(this.setupTests()).add(markKey(timestamp));
    this.setupTests.set(keys);
    try {
      localStorage.setItem(SETUP_TEST_KEY, JSON.stringify([...keys]));
    } catch (error) {
      console.error('Failed to keep the setup test detection out of the figures:', error);
    }
  }

  /** The entries the figures count. */
  withoutMarked<T extends LogEntry>(entries: readonly T[]): T[] {
    const out = this.leftOutTimes();
    return out.size ? entries.filter((e) => !out.has(e.timestamp.getTime())) : [...entries];
  }

  /** The entries the figures leave out. */
  markedAmong<T extends LogEntry>(entries: readonly T[]): T[] {
    const out = this.leftOutTimes();
    return out.size ? entries.filter((e) => out.has(e.timestamp.getTime())) : [];
  }

  /** What the figures of these entries leave out, and why; null when nothing. */
  leftOutAmong(entries: readonly LogEntry[]): string | null {
    const marked = this.markedTimes(), tests = this.setupTestTimes();
    let markedCount = 0, testCount = 0;
    for (const e of entries) {
      const t = e.timestamp.getTime();
      if (marked.has(t)) markedCount++;
      else if (tests.has(t)) testCount++;
    }
    return markedCount || testCount ? leftOutText(markedCount, testCount) : null;
  }
}

function timesOf(keys: ReadonlySet<string>): Set<number> {
  return new Set([...keys].map((key) => parseLogLine(key).timestamp.getTime()));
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
