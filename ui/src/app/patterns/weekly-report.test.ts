import { TestBed } from '@angular/core/testing';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { FakeIpc } from '../testing/fake-ipc';
import { WeeklyDigestService } from '../detection-log/weekly-digest-service';
import { JournalEntry } from '../journal/journal-service';
import { computePatterns } from './mood-patterns';
import { buildWeeklyReport, changeText, weeklyReportName } from './weekly-report';
import { WeeklyReportService } from './weekly-report-service';

const weekStart = new Date(2025, 2, 10);
const weekEnd = new Date(2025, 2, 16, 23, 59, 59, 999);
const note: JournalEntry = {
  id: '1',
  date: new Date(2025, 2, 11, 20, 0),
  mood: 'sad',
  tags: ['Lonely'],
  note: 'Deadline <today> & "call" Mum',
  createdAt: new Date(2025, 2, 11, 20, 0),
};
const grid = Array.from({ length: 7 }, () => new Array<number>(24).fill(0));
grid[1][14] = 5;

function report(notes: JournalEntry[] | null): string {
  return buildWeeklyReport({
    weekStart,
    weekEnd,
    total: 12,
    leftOut: null,
    previousTotal: 16,
    days: new WeeklyDigestService().getDailyBreakdown([], weekStart),
    weeks: Array.from({ length: 8 }, (_, i) => ({ start: new Date(2025, 0, 20 + 7 * i), count: i * 3 })),
    grid,
    patterns: computePatterns([], [note], { start: weekStart, last: weekEnd }),
    notes,
  });
}

describe('weekly report document', () => {
  it('holds the week, its change, the charts drawn in, and no notes unless asked', () => {
    const html = report(null);
    expect(html).toContain('<p class="subtitle">Mar 10 - Mar 16, 2025</p>');
    expect(html).toContain('−25% against the week before (16)');
    expect(html).toContain('<title>Tuesday 14:00: 5 detections</title>');
    expect(html.match(/<svg /g)?.length).toBe(2);
    expect(html).not.toMatch(/<(script|link|img|iframe)\b|https?:/);
    expect(html).not.toContain('Deadline');
    expect(html).not.toContain('Journal notes');
  });

  it('escapes the notes it is asked to hold', () => {
    const html = report([note]);
    expect(html).toContain('<h2>Journal notes</h2>');
    expect(html).toContain('Deadline &lt;today&gt; &amp; &quot;call&quot; Mum');
    expect(report([])).toContain('No reflections this week.');
  });

  it.each([
    [12, 16, '−25% against the week before (16)'],
    [20, 16, '+25% against the week before (16)'],
    [16, 16, 'The same as the week before (16)'],
    [3, 0, 'None the week before'],
    [0, 0, 'None the week before either'],
    [1500, 1000, '+50% against the week before (1,000)'],
  ])('%i after %i: %s', (total, previous, text) => {
    expect(changeText(total, previous)).toBe(text);
  });

  it('is named by the local moment it was made', () => {
    expect(weeklyReportName(new Date(2025, 2, 5, 9, 5))).toBe('morvo-weekly-report-2025-03-05_09-05');
  });
});

describe('weekly report figures', () => {
  afterEach(() => {
    TestBed.resetTestingModule();
    FakeIpc.uninstall();
  });

  it('leave out the detections marked "not biting", as every page does, and say how many', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    new FakeIpc()
      .on('get_log_file_stamp', () => 's1')
      .on('read_log_file', () =>
        ['2025-03-11 14:00:05 a', '2025-03-11 14:20:00 b', '2025-03-12 09:00:00 c', '2025-03-04 10:00:00 d', ''].join('\n'),
      )
      .on('read_detection_marks', () => ['2025-03-11 14:20:00', '2025-03-04 10:00:00'])
      .on('read_journal', () => null)
      .install();
    const data = await TestBed.inject(WeeklyReportService).gather(0, false, new Date(2025, 2, 13, 10, 0));
    expect([data.total, data.leftOut, data.previousTotal]).toEqual([2, '1 marked as not biting', 0]);
    expect(data.grid[1][14]).toBe(1);
    const html = buildWeeklyReport(data);
    expect(html).toContain('2 <span>detections</span>');
    expect(html).toContain('<p class="muted">1 marked as not biting</p>');
  });
});
