import { describe, expect, it } from 'vitest';
import { countAxis, occurrenceTooltipTitle } from './occurrences-chart';

describe('occurrence tooltip titles', () => {
  it.each([
    ['daily', new Date(2025, 2, 14, 9), 'Mar 14, 09:00 AM'],
    ['daily', new Date(2025, 2, 4, 21), 'Mar 4, 09:00 PM'],
    ['7days', new Date(2025, 2, 14), 'Mar 14, 2025'],
    ['30days', new Date(2025, 2, 4), 'Mar 4, 2025'],
  ] as const)('%s %s reads %s', (period, moment, title) => {
    expect(occurrenceTooltipTitle(moment, period)).toBe(title);
  });
});

describe('the count axis', () => {
  it.each([
    [0, 1, 1],
    [1, 2, 1],
    [3, 4, 1],
    [9, 10, 1],
    [10, 12, 2],
    [40, 45, 5],
    [1666, 2000, 200],
    [49989, 60000, 10000],
  ])('highest %i: axis to %i in steps of %i', (highest, max, stepSize) => {
    expect(countAxis(highest)).toEqual({ max, stepSize });
    // The top tick stands above the highest point, with at most ten steps.
    if (highest > 0) expect(max).toBeGreaterThan(highest);
    expect(max / stepSize).toBeLessThanOrEqual(10);
    expect(Number.isInteger(max / stepSize)).toBe(true);
  });
});
