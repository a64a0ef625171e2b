/**
 * How detections went with moods: detections per day on the days the user
 * wrote a mood or feeling word, beside the other days, and the hours when
 * detections gather beside the moods of the days they gathered on. Plain counts
 * over local calendar days; no figure stands on fewer than MIN_DAYS days.
 */
import { formatDate, startOfDay } from '../core/local-dates';
import { LogEntry } from '../detection-log/detection-log';
import { JournalEntry } from '../journal/journal-service';
import { MoodType, findMood, normalizeMood } from '../journal/moods';

/** The fewest days a figure may stand on. */
export const MIN_DAYS = 3;
/** Width of the busiest stretch of the day, in hours. */
export const CLUSTER_HOURS = 3;

/** Local days from `start`'s day up to and including `last`'s day. */
export interface DayRange {
  start: Date;
  last: Date;
}

export interface DayFigure {
  kind: 'mood' | 'feeling';
  /** The mood's label or the feeling word. */
  label: string;
  emoji: string;
  perDay: number;
  days: number;
  otherPerDay: number;
  otherDays: number;
}

export interface MoodCount {
  mood: MoodType;
  label: string;
  emoji: string;
  count: number;
}

export interface HourCluster {
  /** First hour of the stretch; it ends CLUSTER_HOURS later. */
  startHour: number;
  count: number;
  /** Share of all detections of the days counted, whole percent. */
  share: number;
  /** Days with a detection in the stretch. */
  days: number;
  /** Moods of the days with detections in those hours, most often first; empty when they stand on fewer than MIN_DAYS days. */
  moods: MoodCount[];
  moodDays: number;
}

export interface Patterns {
  /** Days counted: from the first record in the range to its last day. */
  days: number;
  firstDay: Date | null;
  detections: number;
  reflections: number;
  /** Largest difference first. */
  figures: DayFigure[];
  cluster: HourCluster | null;
}

/** Whether a moment falls on one of the range's local days. */
export function withinDays(range: DayRange): (date: Date) => boolean {
  const from = startOfDay(range.start).getTime();
  const to = startOfDay(range.last, 1).getTime();
  return (date) => date.getTime() >= from && date.getTime() < to;
}

/** The local days of a range, as YYYY-MM-DD, in order; a day across a clock change is one day. */
export function daysOf(range: DayRange): string[] {
  const last = formatDate(range.last);
  const days: string[] = [];
  for (let i = 0; ; i++) {
    const day = formatDate(startOfDay(range.start, i));
    if (day > last) return days;
    days.push(day);
  }
}

const round1 = (x: number) => Math.round(x * 10) / 10;

function figureFor(
  kind: DayFigure['kind'],
  label: string,
  emoji: string,
  onDays: ReadonlySet<string>,
  days: readonly string[],
  perDayCount: ReadonlyMap<string, number>,
): DayFigure | null {
  const otherDays = days.length - onDays.size;
  if (onDays.size < MIN_DAYS || otherDays < MIN_DAYS) return null;
  let on = 0;
  let total = 0;
  for (const day of days) {
    const n = perDayCount.get(day) ?? 0;
    total += n;
    if (onDays.has(day)) on += n;
  }
  return {
    kind,
    label,
    emoji,
    perDay: round1(on / onDays.size),
    days: onDays.size,
    otherPerDay: round1((total - on) / otherDays),
    otherDays,
  };
}

function busiestStretch(
  detections: readonly LogEntry[],
  reflections: readonly JournalEntry[],
  total: number,
): HourCluster | null {
  const byHour = new Array<number>(24).fill(0);
  for (const d of detections) byHour[d.timestamp.getHours()]++;
  const sums = Array.from({ length: 25 - CLUSTER_HOURS }, (_, h) =>
    byHour.slice(h, h + CLUSTER_HOURS).reduce((a, b) => a + b, 0),
  );
  const bestCount = Math.max(...sums);
  // Of equal stretches, the middle one: detections in one hour sit at its centre.
  const ties = sums.flatMap((sum, h) => (sum === bestCount ? [h] : []));
  const best = bestCount > 0 ? ties[Math.floor((ties.length - 1) / 2)] : -1;
  const inStretch = (date: Date) => date.getHours() >= best && date.getHours() < best + CLUSTER_HOURS;
  const days = new Set(detections.filter((d) => inStretch(d.timestamp)).map((d) => formatDate(d.timestamp)));
  if (best < 0 || days.size < MIN_DAYS) return null;

  // The moods of the days the busiest hours happened, whenever they were
  // written: most people write in the evening, not during an afternoon peak.
  const written = reflections.filter((r) => days.has(formatDate(r.date)));
  const moodDays = new Set(written.map((r) => formatDate(r.date))).size;
  const counts = new Map<MoodType, number>();
  for (const r of written) counts.set(normalizeMood(r.mood), (counts.get(normalizeMood(r.mood)) ?? 0) + 1);
  const moods =
    moodDays < MIN_DAYS
      ? []
      : [...counts]
          .map(([mood, count]) => ({ mood, label: findMood(mood)!.label, emoji: findMood(mood)!.emoji, count }))
          .sort((a, b) => b.count - a.count);
  return { startHour: best, count: bestCount, share: Math.round((bestCount / total) * 100), days: days.size, moods, moodDays };
}

/** The patterns of the records in a range (any order in, nothing outside the range counted). */
export function computePatterns(
  allDetections: readonly LogEntry[],
  allReflections: readonly JournalEntry[],
  range: DayRange,
): Patterns {
  const within = withinDays(range);
  const detections = allDetections.filter((d) => within(d.timestamp));
  const reflections = allReflections.filter((r) => within(r.date));

  let first = Infinity;
  for (const d of detections) first = Math.min(first, d.timestamp.getTime());
  for (const r of reflections) first = Math.min(first, r.date.getTime());
  const firstDay = Number.isFinite(first) ? startOfDay(new Date(first)) : null;
  const days = firstDay ? daysOf({ start: firstDay, last: range.last }) : [];

  const perDay = new Map<string, number>();
  for (const d of detections) {
    const day = formatDate(d.timestamp);
    perDay.set(day, (perDay.get(day) ?? 0) + 1);
  }
  const moodDays = new Map<MoodType, Set<string>>();
  const wordDays = new Map<string, Set<string>>();
  for (const r of reflections) {
    const day = formatDate(r.date);
    const mood = normalizeMood(r.mood);
    if (!moodDays.has(mood)) moodDays.set(mood, new Set());
    moodDays.get(mood)!.add(day);
    for (const word of r.tags ?? []) {
      if (!wordDays.has(word)) wordDays.set(word, new Set());
      wordDays.get(word)!.add(day);
    }
  }
  const figures = [
    ...[...moodDays].map(([mood, on]) =>
      figureFor('mood', findMood(mood)!.label, findMood(mood)!.emoji, on, days, perDay),
    ),
    ...[...wordDays].map(([word, on]) => figureFor('feeling', word, '', on, days, perDay)),
  ]
    .filter((f): f is DayFigure => f !== null)
    .sort((a, b) => Math.abs(b.perDay - b.otherPerDay) - Math.abs(a.perDay - a.otherPerDay));

  return {
    days: days.length,
    firstDay,
    detections: detections.length,
    reflections: reflections.length,
    figures,
    cluster: detections.length ? busiestStretch(detections, reflections, detections.length) : null,
  };
}

const perDayText = (x: number) => x.toLocaleString('en-US', { minimumFractionDigits: 1, maximumFractionDigits: 1 });
const daysText = (n: number) => `${n.toLocaleString('en-US')} ${n === 1 ? 'day' : 'days'}`;

/** "On days you felt Stressed: 6.2 a day (4 days); other days: 2.1 (17 days)" */
export function figureText(f: DayFigure): string {
  return `On days you felt ${f.label}: ${perDayText(f.perDay)} a day (${daysText(f.days)}); other days: ${perDayText(f.otherPerDay)} (${daysText(f.otherDays)})`;
}

export const hourText = (hour: number) => `${String(hour).padStart(2, '0')}:00`;

/** "Most detections fall between 14:00 and 17:00: 42% of them, on 9 days" */
export function clusterText(c: HourCluster): string {
  return `Most detections fall between ${hourText(c.startHour)} and ${hourText(c.startHour + CLUSTER_HOURS)}: ${c.share}% of them, on ${daysText(c.days)}`;
}

/** "Moods on those days: 😣 Bad 4, 😢 Sad 2 (5 days)", or what is missing. */
export function clusterMoodsText(c: HourCluster): string {
  if (!c.moods.length) return `Fewer than ${MIN_DAYS} of those days have a reflection, so no moods to show yet`;
  return `Moods on those days: ${c.moods.map((m) => `${m.emoji} ${m.label} ${m.count}`).join(', ')} (${daysText(c.moodDays)})`;
}

export const TOO_LITTLE_DATA = 'Write a reflection on a few more days to see how your moods and detections go together';
export const NOTHING_YET = 'No detections or reflections in this period yet';
export const NOT_A_CAUSE = 'These figures show what went together, not what caused what.';
