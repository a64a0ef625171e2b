import { describe, expect, it } from 'vitest';
import { getHourHeatColor } from '../detection-log/heat-colors';
import { getDateRangeDescription, getWeekRangeText } from './weekly-insights';

describe('week texts', () => {
  it.each([
    [1, 'Future week', 'this week'],
    [0, 'Last 7 days', 'last 7 days'],
    [-1, 'Previous week', 'previous week'],
    [-2, '2 weeks ago', '2 weeks ago'],
    [-12, '12 weeks ago', '12 weeks ago'],
  ])('offset %i: "%s", "%s"', (offset, label, words) => {
    expect(getWeekRangeText(offset)).toBe(label);
    expect(getDateRangeDescription(offset)).toBe(words);
  });
});

describe('hour heat colours', () => {
  it.each([
    [0, 100, false, 'rgba(148, 163, 184, 0.15)'],
    [0, 100, true, 'rgba(148, 163, 184, 0.15)'],
    [1, 1, false, 'rgba(220, 38, 38, 0.8)'],
    [1, 1, true, 'rgba(239, 68, 68, 0.9)'],
    [67, 100, false, `rgba(220, 38, 38, ${0.4 + 0.4 * 0.67})`],
    [66, 100, false, `rgba(234, 88, 12, ${0.3 + 0.4 * 0.66})`],
    [66, 100, true, `rgba(251, 146, 60, ${0.4 + 0.4 * 0.66})`],
    [34, 100, false, `rgba(234, 88, 12, ${0.3 + 0.4 * 0.34})`],
    [33, 100, false, `rgba(202, 138, 4, ${0.25 + 0.35 * 0.33})`],
    [33, 100, true, `rgba(250, 204, 21, ${0.3 + 0.3 * 0.33})`],
  ])('%i of %i (dark: %s) is %s', (count, highest, dark, colour) => {
    expect(getHourHeatColor(count, highest, dark)).toBe(colour);
  });
});
