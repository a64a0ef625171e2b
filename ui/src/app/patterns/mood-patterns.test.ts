import { describe, expect, it } from 'vitest';
import { LogEntry } from '../detection-log/detection-log';
import { JournalEntry } from '../journal/journal-service';
import { MoodType } from '../journal/moods';
import {
  TOO_LITTLE_DATA,
  clusterMoodsText,
  clusterText,
  computePatterns,
  daysOf,
  figureText,
} from './mood-patterns';
import { weekHourGrid } from './week-hour-grid';

const detection = (timestamp: Date): LogEntry => ({ timestamp, rawLine: timestamp.toISOString() });
/** n detections on 2025-03-day at the hour. */
const bites = (day: number, n: number, hour = 10) =>
  Array.from({ length: n }, (_, i) => detection(new Date(2025, 2, day, hour, i)));
let ids = 0;
const reflection = (day: number, mood: MoodType, tags: string[] = [], hour = 20): JournalEntry => {
  const date = new Date(2025, 2, day, hour, 0);
  return { id: String(++ids), date, mood, tags, createdAt: date };
};
/** 1 to 21 March 2025. */
const march = { start: new Date(2025, 2, 1), last: new Date(2025, 2, 21, 18, 0) };

describe('moods against detections', () => {
  // 21 days from 1 March: 6 a day on the 4 stressed days, 2 on the other 17.
  const stressedDays = [3, 7, 12, 18];
  const log = Array.from({ length: 21 }, (_, i) => bites(i + 1, stressedDays.includes(i + 1) ? 6 : 2)).flat();
  const journal = [
    ...stressedDays.map((d) => reflection(d, 'bad', ['Stressed', 'Tired'])),
    reflection(5, 'happy', ['Tired']),
    reflection(9, 'happy'),
  ];

  it('gives detections per day on mood days beside the other days, largest difference first', () => {
    const p = computePatterns(log, journal, march);
    expect(p.days).toBe(21);
    expect(p.detections).toBe(4 * 6 + 17 * 2);
    expect(p.figures.map(figureText)).toEqual([
      'On days you felt Bad: 6.0 a day (4 days); other days: 2.0 (17 days)',
      'On days you felt Stressed: 6.0 a day (4 days); other days: 2.0 (17 days)',
      // Tired on 5 days: 24 + 2 = 26 / 5 = 5.2; the other 16 days 32 / 16.
      'On days you felt Tired: 5.2 a day (5 days); other days: 2.0 (16 days)',
    ]);
    expect(p.figures[0].emoji).toBe('😣');
  });

  it.each([
    ['a mood written on 2 days says nothing', [reflection(2, 'sad'), reflection(4, 'sad')], 21, 0],
    ['a mood on 3 days is shown', [2, 4, 6].map((d) => reflection(d, 'sad')), 21, 1],
    ['a mood on all days but 2 leaves too few other days', Array.from({ length: 19 }, (_, i) => reflection(i + 1, 'sad')), 21, 0],
    ['words on fewer than 3 days say nothing', [2, 4, 6].map((d, i) => reflection(d, 'sad', [`Word${i}`])), 21, 1],
  ])('%s', (_, reflections, days, figures) => {
    const p = computePatterns(log, reflections as JournalEntry[], march);
    expect(p.days).toBe(days);
    expect(p.figures.length).toBe(figures);
  });

  it('counts days from the first record on, and none at all without records', () => {
    const late = computePatterns(bites(15, 1), [], march);
    expect(late.days).toBe(7);
    expect(late.firstDay).toEqual(new Date(2025, 2, 15));
    expect(computePatterns([], [], march)).toMatchObject({ days: 0, figures: [], cluster: null });
    // Records outside the range count for nothing.
    expect(computePatterns(bites(25, 4), [reflection(28, 'sad')], march).days).toBe(0);
  });

  it('finds the busiest three hours and the moods of their days once 3 days stand behind each', () => {
    const log2 = [
      ...[2, 3, 4, 5].flatMap((d) => bites(d, 3, 15)),
      ...[2, 3].flatMap((d) => bites(d, 1, 9)),
    ];
    // Written in the evening, on days of the afternoon peak (the 6th had none).
    const evenings = [reflection(2, 'sad', [], 21), reflection(3, 'sad', [], 22), reflection(4, 'angry', [], 20), reflection(6, 'happy', [], 20)];
    const p = computePatterns(log2, evenings, march);
    expect(clusterText(p.cluster!)).toBe('Most detections fall between 14:00 and 17:00: 86% of them, on 4 days');
    expect(clusterMoodsText(p.cluster!)).toBe('Moods on those days: 😢 Sad 2, 😠 Angry 1 (3 days)');
    const fewer = computePatterns(log2, [reflection(2, 'sad', [], 14), reflection(6, 'sad', [], 14)], march);
    expect(clusterMoodsText(fewer.cluster!)).toBe('Fewer than 3 of those days have a reflection, so no moods to show yet');
    expect(computePatterns(bites(2, 9, 15), [], march).cluster).toBeNull();
    expect(TOO_LITTLE_DATA).toBe('Write a reflection on a few more days to see how your moods and detections go together');
  });
});

describe('local days across a clock change', () => {
  // Europe and North America both move their clocks in March 2025 (the 9th and the 30th).
  const range = { start: new Date(2025, 2, 1), last: new Date(2025, 3, 5, 12) };

  it('counts each calendar day once and puts a detection just after midnight on its own day', () => {
    const days = daysOf(range);
    expect(days.length).toBe(36);
    expect(new Set(days).size).toBe(36);
    expect(days.slice(8, 11)).toEqual(['2025-03-09', '2025-03-10', '2025-03-11']);
    expect(days.slice(29, 32)).toEqual(['2025-03-30', '2025-03-31', '2025-04-01']);
    const log = [detection(new Date(2025, 2, 31, 0, 30)), detection(new Date(2025, 2, 10, 0, 30))];
    const reflections = [9, 30, 33].map((d) => reflection(d, 'fearful', [], 23)); // 33 March is 2 April
    const p = computePatterns([...log, ...bites(1, 1)], reflections, range);
    expect(p.days).toBe(36);
    // The 31st and the 10th are not days of the mood (written the evening before).
    expect(p.figures[0]).toMatchObject({ label: 'Fearful', perDay: 0, days: 3, otherPerDay: 0.1, otherDays: 33 });
  });

  it('puts detections in the week-by-hour map by their local weekday and hour', () => {
    const grid = weekHourGrid([detection(new Date(2025, 2, 31, 0, 30)), detection(new Date(2025, 2, 30, 23, 59)), ...bites(2, 2, 14)], range);
    expect(grid[0][0]).toBe(1); // Monday 31 March, 00:30
    expect(grid[6][23]).toBe(1); // Sunday 30 March, 23:59
    expect(grid[6][14]).toBe(2); // Sunday 2 March
    expect(grid.flat().reduce((a, b) => a + b)).toBe(4);
  });
});
