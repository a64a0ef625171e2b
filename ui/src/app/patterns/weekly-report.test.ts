import { describe, expect, it } from 'vitest';
import { WeeklyDigestService } from '../detection-log/weekly-digest-service';
import { JournalEntry } from '../journal/journal-service';
import { computePatterns } from './mood-patterns';
import { buildWeeklyReport, changeText, weeklyReportName } from './weekly-report';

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
