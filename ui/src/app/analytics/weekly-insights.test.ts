import { TestBed } from '@angular/core/testing';
import { provideRouter } from '@angular/router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DashboardService } from '../detection-log/dashboard-service';
import { getHourHeatColor } from '../detection-log/heat-colors';
import { DetectionMarksService } from '../marks/detection-marks-service';
import { FakeIpc } from '../testing/fake-ipc';
import { lineAt } from '../testing/log-lines';
import { LOG_CHANGED_EVENT } from './log-realtime-service';
import { WeeklyInsights, getDateRangeDescription, getWeekRangeText } from './weekly-insights';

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

describe('the weekly insights card on its first render', () => {
  let log: string;
  beforeEach(() => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    // Wednesday 12 March 2025, 10:00; two detections earlier that morning.
    vi.useFakeTimers({ now: new Date(2025, 2, 12, 10, 0, 0), toFake: ['Date'] });
    log = `# Morvo Detection Log\n${lineAt(new Date(2025, 2, 12, 9, 0))}\n${lineAt(new Date(2025, 2, 12, 9, 1))}\n`;
    new FakeIpc()
      .on('read_log_file', () => log)
      .on('get_log_file_stamp', () => `stamp of ${log.length}`)
      .on('read_detection_marks', () => [])
      .install();
    TestBed.configureTestingModule({ providers: [provideRouter([])] });
  });

  afterEach(() => {
    TestBed.resetTestingModule();
    FakeIpc.uninstall();
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  const firstRender = () => {
    const fixture = TestBed.createComponent(WeeklyInsights);
    fixture.detectChanges();
    return { fixture, card: fixture.nativeElement as HTMLElement };
  };
  const shown = (card: HTMLElement) => ({
    loading: card.querySelector('[aria-busy="true"]') !== null,
    total: card.querySelector('.total .count')?.textContent ?? null,
  });

  it('shows the week at once when the log and the marks were read before it was built, then follows the log', async () => {
    await Promise.all([TestBed.inject(DashboardService).loadLogData(), TestBed.inject(DetectionMarksService).load()]);
    const { fixture, card } = firstRender();
    expect(shown(card)).toEqual({ loading: false, total: '2' });
    await fixture.whenStable();
    log += `${lineAt(new Date(2025, 2, 12, 9, 30))}\n`;
    // Told again until the card's reading has started following the log.
    await vi.waitFor(async () => {
      window.dispatchEvent(new Event(LOG_CHANGED_EVENT));
      await fixture.whenStable();
      expect(shown(card)).toEqual({ loading: false, total: '3' });
    });
  });

  it('shows the placeholder until its own reading ends otherwise', async () => {
    const { fixture, card } = firstRender();
    expect(shown(card)).toEqual({ loading: true, total: null });
    await vi.waitFor(async () => {
      await fixture.whenStable();
      expect(shown(card)).toEqual({ loading: false, total: '2' });
    });
  });
});
