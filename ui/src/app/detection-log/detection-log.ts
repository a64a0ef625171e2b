import { formatDate, zeroPad } from '../core/local-dates';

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

const ZERO = 48;
const digit = (text: string, at: number): number => {
  const d = text.charCodeAt(at) - ZERO;
  return d >= 0 && d <= 9 ? d : NaN;
};
const number = (text: string, at: number, width: number): number => {
  let n = 0;
  for (let i = 0; i < width; i++) n = n * 10 + digit(text, at + i);
  return n;
};

// Lines of one hour share the hour's start, so the local-time conversion runs once per hour.
let cachedHourKey = NaN;
let cachedHourStart = 0;

/** The local moment of "YYYY-MM-DD HH:MM:SS" (or with "T") at the start of text, or null. */
function readTimestamp(text: string): Date | null {
  if (text.length < 19) return null;
  const sep = text[10];
  if (text[4] !== '-' || text[7] !== '-' || (sep !== ' ' && sep !== 'T') || text[13] !== ':' || text[16] !== ':') {
    return null;
  }
  const year = number(text, 0, 4);
  const month = number(text, 5, 2);
  const day = number(text, 8, 2);
  const hour = number(text, 11, 2);
  const minute = number(text, 14, 2);
  const second = number(text, 17, 2);
  // NaN (a non-digit) fails every comparison.
  if (!(month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour <= 23 && minute <= 59 && second <= 59)) return null;
  const key = ((year * 100 + month) * 100 + day) * 100 + hour;
  if (key !== cachedHourKey) {
    const start = new Date(year, month - 1, day, hour);
    // A day past the month's end would roll into the next month.
    if (start.getDate() !== day) return null;
    cachedHourKey = key;
    cachedHourStart = start.getTime();
  }
  return new Date(cachedHourStart + minute * 60_000 + second * 1000);
}

/** Parses a detection line: its first 19 characters are the local moment. */
export function parseLogLine(line: string): LogEntry {
  const timestamp = readTimestamp(line);
  if (!timestamp) throw new Error(`Invalid timestamp: ${line.slice(0, 19)}`);
  return { timestamp, rawLine: line };
}

/** "{count}:{last raw line}": two readings with the same signature count as unchanged. */
export function logSignature(entries: readonly LogEntry[]): string {
  return `${entries.length}:${entries.at(-1)?.rawLine ?? ''}`;
}

const isDigit = (code: number) => code >= ZERO && code <= ZERO + 9;

/** Appends the entries of text's lines to entries; returns the number of lines kept (neither blank nor comment). */
function parseLines(text: string, entries: LogEntry[], keptBefore: number): number {
  let kept = keptBefore;
  for (const line of text.split('\n')) {
    // Detection lines start with a digit; only other lines need trimming to be sorted out.
    if (!isDigit(line.charCodeAt(0))) {
      const trimmed = line.trim();
      if (trimmed === '' || trimmed.startsWith('#')) continue;
    }
    kept++;
    try {
      entries.push(parseLogLine(line));
    } catch (error) {
      console.warn(`Failed to parse line ${kept}: ${line}`, error);
    }
  }
  return kept;
}

function sortByTime(entries: LogEntry[], from = 1): void {
  for (let i = Math.max(from, 1); i < entries.length; i++) {
    if (entries[i].timestamp < entries[i - 1].timestamp) {
      // Stable, so equal timestamps keep their file order.
      entries.sort((a, b) => a.timestamp.getTime() - b.timestamp.getTime());
      return;
    }
  }
}

/**
 * The analytics reading of a detection log: blank and comment lines dropped,
 * malformed lines skipped with a warning, the rest sorted by time (stable).
 */
export function parseDetectionLog(text: string): ParsedLog {
  const entries: LogEntry[] = [];
  parseLines(text, entries, 0);
  sortByTime(entries);
  return { entries, signature: logSignature(entries) };
}

/**
 * Reads successive texts of one detection log. The detector only appends,
 * so a text that extends the previous one at a line end parses only what
 * was added.
 */
export class DetectionLogReader {
  private text = '';
  private entries: LogEntry[] = [];
  private kept = 0;

  read(text: string): ParsedLog {
    if (text === this.text) {
      // Nothing new.
    } else if (this.text.endsWith('\n') && text.startsWith(this.text)) {
      const entries = this.entries.slice();
      const known = entries.length;
      this.kept = parseLines(text.slice(this.text.length), entries, this.kept);
      sortByTime(entries, known);
      this.entries = entries;
    } else {
      this.entries = [];
      this.kept = parseLines(text, this.entries, 0);
      sortByTime(this.entries);
    }
    this.text = text;
    return { entries: this.entries, signature: logSignature(this.entries) };
  }
}

/** YYYY-MM-DD HH:00 of a local moment. */
export function formatDateTimeToHour(date: Date): string {
  return `${formatDate(date)} ${zeroPad(date.getHours())}:00`;
}

/** Reads a label of formatDate or formatDateTimeToHour back as a local moment. */
export function labelToDate(label: string): Date {
  const [y, m, d, h] = label.split(/[- :]/).map(Number);
  return new Date(y, m - 1, d, h || 0);
}
