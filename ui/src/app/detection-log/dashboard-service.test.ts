import { TestBed } from '@angular/core/testing';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeIpc } from '../testing/fake-ipc';
import { DashboardService } from './dashboard-service';
import { lineAt } from '../testing/log-lines';
import { formatDate } from '../core/local-dates';

describe('DashboardService', () => {
  let ipc: FakeIpc;
  let log: string | Error;
  // Today is Thursday 13 March 2025, 10:00 local time.
  const now = new Date(2025, 2, 13, 10, 0, 0);
  const at = (day: number, hour: number, minute = 0, second = 0) => new Date(2025, 2, day, hour, minute, second);

  beforeEach(() => {
    vi.useFakeTimers({ now });
    log = '# Morvo Detection Log\n# Created: 2025-03-01 08:00:00\n';
    ipc = new FakeIpc()
      .on('read_log_file', () => {
        if (log instanceof Error) throw log.message;
        return log;
      })
      // Any write changes the file's stamp; here the content stands in for it.
      .on('get_log_file_stamp', () => {
        if (log instanceof Error) throw log.message;
        return `stamp of ${log}`;
      })
      .on('clear_log_file', () => {
        log = '# Morvo Detection Log\n# Cleared: 2025-03-13 10:00:00\n';
        return 'Log file cleared successfully';
      })
      .on('get_log_file_path_cmd', () => '/home/u/Library/Application Support/Morvo/morvo_detections.log')
      .install();
    vi.spyOn(console, 'error').mockImplementation(() => {});
  });

  afterEach(() => {
    TestBed.resetTestingModule();
    FakeIpc.uninstall();
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  const service = () => TestBed.inject(DashboardService);
  const write = (...dates: Date[]) => {
    log = (log as string) + dates.map((d) => lineAt(d) + '\n').join('');
  };

  it('gives empty series and lists for an empty log', async () => {
    const dashboard = service();
    expect(await dashboard.loadLogData()).toEqual([]);
    for (const period of ['daily', '7days', '30days'] as const) {
      expect(dashboard.getChartData(period)).toEqual({ labels: [], data: [] });
      expect(dashboard.getFilteredLogs(period)).toEqual([]);
    }
  });

  it('fills every day of a rolling window, and counts the window from midnight', async () => {
    write(at(3, 12), at(6, 8), at(12, 23, 59, 59), at(13, 9, 12), at(13, 9, 40), at(13, 14, 40), at(14, 8));
    const dashboard = service();
    await dashboard.loadLogData();

    const week = dashboard.getChartData('7days');
    expect(week.labels).toEqual([
      '2025-03-06', '2025-03-07', '2025-03-08', '2025-03-09', '2025-03-10', '2025-03-11', '2025-03-12',
      '2025-03-13', '2025-03-14',
    ]);
    // 08:00 seven days ago counts in the chart (from midnight) but not in the list (from 10:00).
    expect(week.data).toEqual([1, 0, 0, 0, 0, 0, 1, 3, 1]);
    expect(dashboard.getFilteredLogs('7days').map((e) => formatDate(e.timestamp))).toEqual([
      '2025-03-14', '2025-03-13', '2025-03-13', '2025-03-13', '2025-03-12',
    ]);

    const month = dashboard.getChartData('30days');
    expect(month.labels).toHaveLength(32); // 31 days and the one stamped tomorrow
    expect(month.labels[0]).toBe('2025-02-11');
    expect(month.data[month.labels.indexOf('2025-03-03')]).toBe(1);

    // 23:59:59 yesterday is outside "daily"; two detections in one hour make one label.
    expect(dashboard.getChartData('daily')).toEqual({
      labels: ['2025-03-13 09:00', '2025-03-13 14:00', '2025-03-14 08:00'],
      data: [2, 1, 1],
    });
    expect(dashboard.getFilteredLogs('daily')).toHaveLength(4);
  });

  it('gives eight zero days for a week whose only detection is ten days old', async () => {
    write(at(3, 9));
    const dashboard = service();
    await dashboard.loadLogData();
    expect(dashboard.getChartData('7days').data).toEqual([0, 0, 0, 0, 0, 0, 0, 0]);
    expect(dashboard.getChartData('30days').data.filter((n) => n === 1)).toEqual([1]);
    expect(dashboard.getChartData('30days').labels).toHaveLength(31);
  });

  // Clock changes in Europe (30 Mar, 26 Oct) and North America (9 Mar, 2 Nov): 23- and 25-hour days.
  it.each([
    [2, 9],
    [2, 30],
    [9, 26],
    [10, 2],
  ])('keeps a day with a clock change one bucket (month %i, day %i)', async (month, day) => {
    vi.setSystemTime(new Date(2025, month, day + 2, 10));
    log = [new Date(2025, month, day, 0, 30), new Date(2025, month, day, 23, 30)].map((d) => lineAt(d)).join('\n');
    const dashboard = service();
    await dashboard.loadLogData();
    const week = dashboard.getChartData('7days');
    const days = week.labels.map((label) => new Date(label + 'T00:00:00').getDate());
    expect(days).toEqual(Array.from({ length: 8 }, (_, i) => new Date(2025, month, day - 5 + i).getDate()));
    expect(week.data[5]).toBe(2);
    expect(dashboard.getChartData('daily')).toEqual({ labels: [], data: [] });
  });

  it('publishes a change by its signature: count and last line', async () => {
    write(at(12, 9), at(13, 9));
    const dashboard = service();
    await dashboard.loadLogData();
    expect(await dashboard.refreshLogDataIfChanged()).toBe(false);

    // Same count, same last line, another line in the middle: unchanged.
    log = (log as string).replace(lineAt(at(12, 9)), lineAt(at(11, 7)));
    expect(await dashboard.refreshLogDataIfChanged()).toBe(false);
    expect(formatDate(dashboard.getAllLogs()[0].timestamp)).toBe('2025-03-12');

    write(at(13, 9, 30));
    expect(await dashboard.refreshLogDataIfChanged()).toBe(true);
    expect(dashboard.getAllLogs()).toHaveLength(3);
  });

  it('gives callers at the same time one reading, and an empty log is read again later', async () => {
    const dashboard = service();
    const [a, b] = await Promise.all([dashboard.loadLogData(), dashboard.loadLogData()]);
    expect(a).toEqual([]);
    expect(b).toBe(a);
    expect(ipc.calls('read_log_file')).toHaveLength(1);
    write(at(13, 9));
    expect(await dashboard.loadLogData()).toHaveLength(1);
    expect(ipc.calls('read_log_file')).toHaveLength(2);
  });

  it('reads the file only when its stamp changed', async () => {
    write(at(13, 9));
    const dashboard = service();
    await dashboard.loadLogData();
    expect(await dashboard.refreshLogDataIfChanged()).toBe(false);
    expect(await dashboard.refreshLogDataIfChanged()).toBe(false);
    expect(ipc.calls('read_log_file')).toHaveLength(1);
    write(at(13, 9, 30));
    expect(await dashboard.refreshLogDataIfChanged()).toBe(true);
    expect(ipc.calls('read_log_file')).toHaveLength(2);
  });

  it('keeps chart series per period until the entries change', async () => {
    write(at(13, 9));
    const dashboard = service();
    await dashboard.loadLogData();
    const first = dashboard.getChartData('7days');
    expect(dashboard.getChartData('7days')).toBe(first);
    write(at(13, 9, 5));
    await dashboard.refreshLogDataIfChanged();
    expect(dashboard.getChartData('7days')).not.toBe(first);
    expect(dashboard.getChartData('7days').data.at(-1)).toBe(2);
  });

  it('turns an unreadable log into an empty, loaded state and reads again next time', async () => {
    log = new Error('Failed to read log file: stream did not contain valid UTF-8');
    const dashboard = service();
    expect(await dashboard.loadLogData()).toEqual([]);
    expect(console.error).toHaveBeenCalledWith(
      'Error loading log data:',
      'Failed to read log file: stream did not contain valid UTF-8',
    );
    await expect(dashboard.refreshLogDataIfChanged()).rejects.toBe(
      'Failed to read log file: stream did not contain valid UTF-8',
    );
    log = lineAt(at(13, 9)) + '\n';
    expect(await dashboard.loadLogData()).toHaveLength(1);
  });

  it('a failed change check forgets the signature, so the next good one publishes', async () => {
    write(at(13, 9));
    const dashboard = service();
    await dashboard.loadLogData();
    const good = log;
    log = new Error('Failed to read log file: Permission denied (os error 13)');
    await expect(dashboard.refreshLogDataIfChanged()).rejects.toBeTruthy();
    expect(dashboard.getAllLogs()).toEqual([]);
    log = good;
    expect(await dashboard.refreshLogDataIfChanged()).toBe(true);
  });

  it('clears the file and the entries; the next change check sees the cleared file', async () => {
    write(at(13, 9));
    const dashboard = service();
    await dashboard.loadLogData();
    await dashboard.clearLogFile();
    expect(dashboard.getAllLogs()).toEqual([]);
    expect(await dashboard.refreshLogDataIfChanged()).toBe(true);
    expect(await dashboard.getDetectionLogFilePath()).toMatch(/morvo_detections\.log$/);

    ipc.on('clear_log_file', () => {
      throw 'Failed to clear log file: Read-only file system (os error 30)';
    });
    write(at(13, 9, 1));
    await dashboard.refreshLogDataIfChanged();
    await expect(dashboard.clearLogFile()).rejects.toMatch(/^Failed to clear log file/);
    expect(dashboard.getAllLogs()).toHaveLength(1);
  });
});
