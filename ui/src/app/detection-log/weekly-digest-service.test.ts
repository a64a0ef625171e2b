import { describe, expect, it } from 'vitest';
import { LogEntry } from './detection-log';
import { WeeklyDigestService } from './weekly-digest-service';

const digests = new WeeklyDigestService();
const entry = (timestamp: Date): LogEntry => ({ timestamp, rawLine: timestamp.toISOString() });
// Wednesday 12 March 2025, 15:00; its week is Monday 10 to Sunday 16 March.
const now = new Date(2025, 2, 12, 15, 0);
const at = (day: number, hour = 9, minute = 0) => entry(new Date(2025, 2, day, hour, minute));
const times = (n: number, make: (i: number) => LogEntry) => Array.from({ length: n }, (_, i) => make(i));

describe('week bounds', () => {
  it.each([
    ['a Sunday covers the Monday six days before', new Date(2025, 2, 16, 22, 0), 0, [2025, 2, 10], [2025, 2, 16]],
    ['a Monday covers itself to the coming Sunday', new Date(2025, 2, 10, 0, 5), 0, [2025, 2, 10], [2025, 2, 16]],
    ['offset -1 is the week before', now, -1, [2025, 2, 3], [2025, 2, 9]],
    ['offset +1 is the week after', now, 1, [2025, 2, 17], [2025, 2, 23]],
    ['a week with a clock change keeps its calendar days', new Date(2025, 2, 31, 12), -1, [2025, 2, 24], [2025, 2, 30]],
    ['so does an autumn one', new Date(2025, 9, 27, 12), -1, [2025, 9, 20], [2025, 9, 26]],
  ])('%s', (_, today, offset, [sy, sm, sd], [ey, em, ed]) => {
    const { start, end } = digests.getWeekRangeWithOffset(offset as number, today as Date);
    expect(start).toEqual(new Date(sy, sm, sd, 0, 0, 0, 0));
    expect(end).toEqual(new Date(ey, em, ed, 23, 59, 59, 999));
  });
});

describe('percentage change', () => {
  it.each([
    [3, 8, -62],
    [9, 8, 13],
    [5, 0, 100],
    [0, 0, 0],
    [0, 4, -100],
    [9, 10, -10],
  ])('%i against %i is %i', (current, previous, expected) => {
    expect(digests.calculatePercentageChange(current, previous)).toBe(expected);
  });
});

describe('weekly digest', () => {
  it('is empty with the fallback achievement when there is nothing', () => {
    const digest = digests.generateWeeklyDigestForWeek([], 0, now);
    expect(digest.totalIncidents).toBe(0);
    expect(digest.percentageChange).toBe(0);
    expect(digest.dailyBreakdown.map((d) => [d.shortName, d.count, d.isHighest])).toEqual(
      ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'].map((d) => [d, 0, false]),
    );
    expect(digest.dailyBreakdown[6].dayName).toBe('Sunday');
    expect(digest.dailyBreakdown[6].date).toEqual(new Date(2025, 2, 16));
    expect(digest.hourlyBreakdown.size).toBe(0);
    expect(digest.microAchievements).toEqual(['🎯 Keep tracking - insights coming soon!']);
  });

  it('counts the week from Monday 00:00 to Sunday 23:59:59.999, by weekday and hour, ties all highest', () => {
    const entries = [
      entry(new Date(2025, 2, 9, 23, 59, 59, 999)), // the Sunday before
      at(11, 14, 10), at(11, 14, 50), at(13, 8), at(13, 9),
      entry(new Date(2025, 2, 16, 23, 59, 59, 999)),
      entry(new Date(2025, 2, 17, 0, 0)), // the Monday after
    ];
    const digest = digests.generateWeeklyDigestForWeek(entries, 0, now);
    expect(digest.totalIncidents).toBe(5);
    expect(digest.dailyBreakdown.map((d) => d.count)).toEqual([0, 2, 0, 2, 0, 0, 1]);
    expect(digest.dailyBreakdown.filter((d) => d.isHighest).map((d) => d.shortName)).toEqual(['Tue', 'Thu']);
    expect([...digest.hourlyBreakdown.entries()].sort((a, b) => a[0] - b[0])).toEqual([[8, 1], [9, 1], [14, 2], [23, 1]]);
    expect(digest.percentageChange).toBe(400);
  });

  it.each([
    ['a reduction below -10', [...times(3, () => at(11, 3))], [...times(8, () => at(4, 3))], ['👏 You reduced incidents by 62%!']],
    ['no reduction at exactly -10', times(9, () => at(11, 3)), times(10, () => at(4, 3)), ['🎯 Keep tracking - insights coming soon!']],
    ['three days under five', [at(10), at(11), at(12, 2), at(12, 3), at(12, 4), at(12, 5)], [], ['🔥 3+ days with under 5 incidents!']],
    ['not with three days of five', times(15, (i) => at(10 + (i % 3), 3)), [], ['🎯 Keep tracking - insights coming soon!']],
    ['evening 3 against 5', times(3, () => at(10, 18)), times(5, () => at(4, 23)), ['👏 You reduced incidents by 40%!', '💪 Evening habits improving!']],
    ['not evening 4 against 5', times(4, () => at(10, 20)), times(5, () => at(4, 20)), ['👏 You reduced incidents by 20%!']],
    ['morning includes the noon hour, 17:59 is neither', [at(10, 17, 59)], [at(4, 12, 30), at(4, 6)], ['👏 You reduced incidents by 50%!', '🧊 Morning control is stronger!']],
    ['only the first two of three', [at(10, 3), at(11, 3), at(12, 3)], times(8, () => at(4, 19)), ['👏 You reduced incidents by 62%!', '🔥 3+ days with under 5 incidents!']],
  ])('achievements: %s', (_, week, before, expected) => {
    expect(digests.generateWeeklyDigestForWeek([...before, ...week], 0, now).microAchievements).toEqual(expected);
  });
});
