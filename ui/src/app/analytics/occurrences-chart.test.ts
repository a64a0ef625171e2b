import { describe, expect, it } from 'vitest';
import { occurrenceTooltipTitle } from './occurrences-chart';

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
