import { TestBed } from '@angular/core/testing';
import { afterEach, describe, expect, it } from 'vitest';
import { LogEntry } from '../detection-log/detection-log';
import { DetectionMarksService, leftOutText, markKey, seriesWithoutMarked } from './detection-marks-service';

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

describe('setup test detections', () => {
  afterEach(() => {
    TestBed.resetTestingModule();
    localStorage.clear();
  });

  it('are left out of the figures under their own reason, and stay so on the next start', () => {
    const marks = TestBed.inject(DetectionMarksService);
    marks.keepOutAsSetupTest('2025-03-04 09:05:07 score=0.90 duration=1.0s');
    marks.keepOutAsSetupTest('not a log line');
    const test = at(4, 9, 5, 7), real = at(4, 10);
    expect(marks.withoutMarked([test, real])).toEqual([real]);
    expect([marks.isSetupTest(test), marks.isMarked(test)]).toEqual([true, false]);
    expect(marks.leftOutAmong([test, real])).toBe('1 from the setup test');
    expect(marks.leftOutAmong([real])).toBeNull();

    TestBed.resetTestingModule(); // the next start reads what was kept
    expect(TestBed.inject(DetectionMarksService).withoutMarked([test, real])).toEqual([real]);
  });

  it.each([
    [1, 0, '1 marked as not biting'],
    [0, 2, '2 from the setup test'],
    [3, 1, '3 marked as not biting, 1 from the setup test'],
  ])('%i marked and %i tests read "%s"', (marked, tests, text) => {
    expect(leftOutText(marked, tests)).toBe(text);
  });
});
