import { describe, expect, it } from 'vitest';
import { pauseEnd, pausedUntilText } from './pause-times';

// Saturday 29 March 2025, 22:40 local time: London moves its clocks that night.
const now = new Date(2025, 2, 29, 22, 40);

describe('pause times', () => {
  it.each([
    ['15min', new Date(2025, 2, 29, 22, 55)],
    ['1h', new Date(2025, 2, 29, 23, 40)],
    ['tomorrow', new Date(2025, 2, 30, 8, 0)],
  ] as const)('%s ends at the expected local moment', (choice, end) => {
    expect(pauseEnd(choice, now)).toEqual(end);
  });

  it.each([
    [new Date(2025, 2, 29, 23, 5), 'Paused until 23:05'],
    [new Date(2025, 2, 30, 8, 0), 'Paused until tomorrow 08:00'],
    [new Date(2025, 3, 2, 8, 0), 'Paused until Apr 2, 08:00'],
  ])('%s reads "%s"', (until, text) => {
    expect(pausedUntilText(until, now)).toBe(text);
  });
});
