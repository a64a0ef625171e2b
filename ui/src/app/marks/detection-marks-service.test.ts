import { describe, expect, it } from 'vitest';
import { LogEntry } from '../detection-log/detection-log';
import { markKey, seriesWithoutMarked } from './detection-marks-service';

const at = (day: number, hour: number, minute = 0, second = 0): LogEntry => {
  const timestamp = new Date(2025, 2, day, hour, minute, second);
  return { timestamp, rawLine: '' };
};

describe('detection marks', () => {
  it('keys a detection by its local timestamp as the log writes it', () => {
    expect(markKey(new Date(2025, 2, 4, 9, 5, 7))).toBe('2025-03-04 09:05:07');
  });

  it.each([
    ['days: a marked detection lowers its day', false, ['2025-03-04', '2025-03-05'], [3, 1], [at(4, 9)], ['2025-03-04', '2025-03-05'], [2, 1]],
    ['hours: an hour left with none drops out', true, ['2025-03-04 09:00', '2025-03-04 14:00'], [1, 2], [at(4, 9, 30)], ['2025-03-04 14:00'], [2]],
    ['a mark outside the series changes nothing', false, ['2025-03-04'], [3], [at(20, 9)], ['2025-03-04'], [3]],
  ])('%s', (_, hourly, labels, data, marked, expectedLabels, expectedData) => {
    const result = seriesWithoutMarked({ labels, data }, marked as LogEntry[], hourly as boolean);
    expect(result).toEqual({ labels: expectedLabels, data: expectedData });
  });
});
