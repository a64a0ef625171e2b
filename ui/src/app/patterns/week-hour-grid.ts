import { LogEntry } from '../detection-log/detection-log';
import { DayRange, withinDays } from './mood-patterns';

export const WEEKDAYS = ['Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday', 'Sunday'];

/** Detections of a range by weekday (Monday first) and local hour: 7 rows of 24 counts. */
export function weekHourGrid(entries: readonly LogEntry[], range: DayRange): number[][] {
  const grid = WEEKDAYS.map(() => new Array<number>(24).fill(0));
  const within = withinDays(range);
  for (const { timestamp } of entries) {
    if (within(timestamp)) grid[(timestamp.getDay() + 6) % 7][timestamp.getHours()]++;
  }
  return grid;
}

export const gridHighest = (grid: readonly number[][]) => Math.max(0, ...grid.map((row) => Math.max(...row)));

/** "Tuesday 14:00: 3 detections" */
export function cellText(day: number, hour: number, count: number): string {
  return `${WEEKDAYS[day]} ${hour}:00: ${count} ${count === 1 ? 'detection' : 'detections'}`;
}
