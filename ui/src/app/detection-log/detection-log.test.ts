import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  DetectionLogReader, formatDateTimeToHour, logSignature, parseDetectionLog, parseLogLine,
} from './detection-log';
import { formatDate } from '../core/local-dates';

afterEach(() => vi.restoreAllMocks());

describe('parseLogLine', () => {
  it.each([
    ['2025-03-14 09:26:53 Nail biting detected', new Date(2025, 2, 14, 9, 26, 53)],
    ['2025-03-14T09:26:53', new Date(2025, 2, 14, 9, 26, 53)],
    ['2025-03-14 09:26:53.481+01:00', new Date(2025, 2, 14, 9, 26, 53)],
    ['2024-02-29 23:59:59', new Date(2024, 1, 29, 23, 59, 59)],
  ])('reads the local moment of %j', (line, moment) => {
    const entry = parseLogLine(line);
    expect(entry.timestamp.getTime()).toBe(moment.getTime());
    expect(entry.rawLine).toBe(line);
  });

  it.each([
    ['2025-03-14', 'Invalid timestamp: 2025-03-14'],
    ['2025-13-14 09:26:53', 'Invalid timestamp: 2025-13-14 09:26:53'],
    ['2025-03-14 24:00:00', 'Invalid timestamp: 2025-03-14 24:00:00'],
    ['2025-03-14 09:61:00', 'Invalid timestamp: 2025-03-14 09:61:00'],
    ['2025/03/14 09:26:53', 'Invalid timestamp: 2025/03/14 09:26:53'],
    ['2025-02-30 09:26:53', 'Invalid timestamp: 2025-02-30 09:26:53'],
    [' 2025-03-14 09:26:53', 'Invalid timestamp:  2025-03-14 09:26:5'],
  ])('refuses %j', (line, message) => {
    expect(() => parseLogLine(line)).toThrowError(message);
  });
});

describe('parseDetectionLog', () => {
  it('skips blank, comment and malformed lines one by one, counting only kept lines', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const text = [
      '# Morvo Detection Log',
      '# Created: 2025-03-14 08:58:02',
      '',
      '   ',
      '  # indented comment',
      '2025-03-14 14:02:11',
      'garbage',
      '2025-03-14 09:26:53 first\r',
      '2025-03-14 09:26:53 second',
    ].join('\n');
    const { entries, signature } = parseDetectionLog(text);
    expect(entries.map((e) => e.rawLine)).toEqual([
      '2025-03-14 09:26:53 first\r',
      '2025-03-14 09:26:53 second',
      '2025-03-14 14:02:11',
    ]);
    expect(signature).toBe('3:2025-03-14 14:02:11');
    expect(warn).toHaveBeenCalledTimes(1);
    expect(warn.mock.calls[0][0]).toBe('Failed to parse line 2: garbage');
    expect(String(warn.mock.calls[0][1])).toBe('Error: Invalid timestamp: garbage');
  });

  it('gives the same moments for CRLF and LF files, and for reversed order', () => {
    const lf = '2025-03-14 09:00:00\n2025-03-14 10:00:00\n';
    const crlf = lf.replaceAll('\n', '\r\n');
    const reversed = '2025-03-14 10:00:00\n2025-03-14 09:00:00';
    const moments = (text: string) => parseDetectionLog(text).entries.map((e) => e.timestamp.getTime());
    expect(moments(crlf)).toEqual(moments(lf));
    expect(moments(reversed)).toEqual(moments(lf));
  });

  it('reads an empty or header-only file as no entries', () => {
    expect(parseDetectionLog('')).toEqual({ entries: [], signature: '0:' });
    expect(parseDetectionLog('# Morvo Detection Log\n# Created: 2025-03-14 08:58:02\n').signature).toBe('0:');
    expect(logSignature([])).toBe('0:');
  });
});

describe('DetectionLogReader', () => {
  const header = '# Morvo Detection Log\n';
  const texts = [
    header,
    header + '2025-03-14 09:00:00 a\n',
    header + '2025-03-14 09:00:00 a\nbad\n2025-03-14 08:00:00 earlier\n2025-03-14 10:00:00 b\n2025-03-14 10:0', // a line being written
    header + '2025-03-14 09:00:00 a\nbad\n2025-03-14 08:00:00 earlier\n2025-03-14 10:00:00 b\n2025-03-14 10:05:00 c\nworse\n',
    '# Morvo Detection Log\n# Cleared: 2025-03-14 11:00:00\n2025-03-14 11:30:00 d\n',
  ];

  it('reads each text as a whole reading would, parsing only what an append added', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const expectedWarnings: string[] = [];
    const reader = new DetectionLogReader();
    for (const text of texts) {
      warn.mockClear();
      const whole = parseDetectionLog(text);
      expectedWarnings.splice(0, expectedWarnings.length, ...warn.mock.calls.map((c) => String(c[0])));
      warn.mockClear();
      expect(reader.read(text)).toEqual(whole);
      expect(reader.read(text)).toEqual(whole);
      // Appended lines only: their warnings are among the whole reading's, numbered alike.
      for (const call of warn.mock.calls) expect(expectedWarnings).toContain(String(call[0]));
    }
    expect(warn).toHaveBeenCalledTimes(0); // the cleared file had nothing malformed
  });
});

describe('labels', () => {
  it('pads years, months, days and hours', () => {
    expect(formatDate(new Date(987, 0, 5))).toBe('0987-01-05');
    expect(formatDateTimeToHour(new Date(2025, 2, 4, 9, 59))).toBe('2025-03-04 09:00');
  });
});
