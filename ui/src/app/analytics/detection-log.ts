/** One parsed detection line. */
export interface LogEntry {
  timestamp: Date;
  /** The whole line as read, untrimmed (it may end in a carriage return). */
  rawLine: string;
}

/** The dashboard's time windows. */
export type Period = 'daily' | '7days' | '30days';

/** A chart query's answer: ascending labels and the count at each. */
export interface ChartSeries {
  labels: string[];
  data: number[];
}

export interface ParsedLog {
  entries: LogEntry[];
  signature: string;
}

const TIMESTAMP = /^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2}):(\d{2})$/;

/** Parses a detection line: its first 19 characters are the local moment. */
export function parseLogLine(line: string): LogEntry {
  const stamp = line.slice(0, 19);
  const m = TIMESTAMP.exec(stamp);
  if (m) {
    const [year, month, day, hour, minute, second] = m.slice(1).map(Number);
    if (month >= 1 && month <= 12 && day >= 1 && hour <= 23 && minute <= 59 && second <= 59) {
      const timestamp = new Date(year, month - 1, day, hour, minute, second);
      // A day past the month's end would roll into the next month.
      if (timestamp.getDate() === day) return { timestamp, rawLine: line };
    }
  }
  throw new Error(`Invalid timestamp: ${stamp}`);
}

/** "{count}:{last raw line}": two readings with the same signature count as unchanged. */
export function logSignature(entries: readonly LogEntry[]): string {
  return `${entries.length}:${entries.at(-1)?.rawLine ?? ''}`;
}

/**
 * The analytics reading of a detection log: blank and comment lines dropped,
 * malformed lines skipped with a warning, the rest sorted by time (stable).
 */
export function parseDetectionLog(text: string): ParsedLog {
  const entries: LogEntry[] = [];
  let kept = 0;
  let sorted = true;
  for (const line of text.split('\n')) {
    const trimmed = line.trim();
    if (trimmed === '' || trimmed.startsWith('#')) continue;
    kept++;
    try {
      const entry = parseLogLine(line);
      if (sorted && entries.length && entry.timestamp < entries[entries.length - 1].timestamp) sorted = false;
      entries.push(entry);
    } catch (error) {
      console.warn(`Failed to parse line ${kept}: ${line}`, error);
    }
  }
  // Detector lines arrive in time order; sort only when they do not.
  if (!sorted) entries.sort((a, b) => a.timestamp.getTime() - b.timestamp.getTime());
  return { entries, signature: logSignature(entries) };
}

const pad = (n: number, width = 2): string => String(n).padStart(width, '0');

/** YYYY-MM-DD of a local date. */
export function formatDate(date: Date): string {
  return `${pad(date.getFullYear(), 4)}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/** YYYY-MM-DD HH:00 of a local moment. */
export function formatDateTimeToHour(date: Date): string {
  return `${formatDate(date)} ${pad(date.getHours())}:00`;
}

/** Local midnight of the day `days` calendar days from the date's day. */
export function startOfDay(date: Date, days = 0): Date {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() + days);
}

/** The same local clock time `days` calendar days away. */
export function addCalendarDays(date: Date, days: number): Date {
  const moved = new Date(date);
  moved.setDate(moved.getDate() + days);
  return moved;
}

/** Reads a label of formatDate or formatDateTimeToHour back as a local moment. */
export function labelToDate(label: string): Date {
  const [y, m, d, h] = label.split(/[- :]/).map(Number);
  return new Date(y, m - 1, d, h || 0);
}
