import { TestBed } from '@angular/core/testing';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeIpc } from '../testing/fake-ipc';
import { LogEntry } from '../detection-log/detection-log';
import { LOG_CHANGED_EVENT, LogRealtimeService } from './log-realtime-service';

describe('LogRealtimeService', () => {
  let ipc: FakeIpc;
  let log: string;

  beforeEach(() => {
    vi.useFakeTimers({ now: new Date(2025, 2, 13, 10) });
    log = '# Morvo Detection Log\n';
    ipc = new FakeIpc()
      .on('read_log_file', () => log)
      .on('get_log_file_stamp', () => `stamp of ${log}`)
      .install();
  });

  afterEach(() => {
    TestBed.resetTestingModule();
    FakeIpc.uninstall();
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  const logChanged = (): void => void window.dispatchEvent(new CustomEvent(LOG_CHANGED_EVENT));

  it('checks when the backend says the log changed, publishing only changes, from one listener however often it is started', async () => {
    const realtime = TestBed.inject(LogRealtimeService);
    const published: LogEntry[][] = [];
    realtime.logEntries$.subscribe((entries) => published.push(entries));
    expect(published).toEqual([[]]);

    await Promise.all([realtime.start(), realtime.start()]);
    expect(published).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(30000);
    expect(ipc.calls('get_log_file_stamp')).toHaveLength(1); // the load only: no timer wakes the page
    logChanged(); // a touch: the stamp is the same
    await vi.advanceTimersByTimeAsync(0);
    expect(ipc.calls('get_log_file_stamp')).toHaveLength(2);
    expect(ipc.calls('read_log_file')).toHaveLength(1);
    expect(published).toHaveLength(2);

    log += '2025-03-13 09:59:00 detected\n';
    logChanged();
    await vi.advanceTimersByTimeAsync(0);
    expect(published).toHaveLength(3);
    expect(published[2].map((e) => e.rawLine)).toEqual(['2025-03-13 09:59:00 detected']);

    const late: LogEntry[][] = [];
    realtime.logEntries$.subscribe((entries) => late.push(entries));
    expect(late).toEqual([published[2]]);
  });

  it('looks again after a check when the log changed during it, and once a minute without word', async () => {
    const realtime = TestBed.inject(LogRealtimeService);
    await realtime.start();
    const published: LogEntry[][] = [];
    realtime.logEntries$.subscribe((entries) => published.push(entries));

    let answer: (text: string) => void = () => {};
    ipc.on('read_log_file', () => new Promise<string>((resolve) => (answer = resolve)));
    log += '2025-03-13 09:00:00 first\n';
    logChanged();
    await vi.advanceTimersByTimeAsync(0);
    log += '2025-03-13 09:00:05 second\n';
    logChanged(); // while the first check reads
    ipc.on('read_log_file', () => log);
    answer('# Morvo Detection Log\n2025-03-13 09:00:00 first\n');
    await vi.advanceTimersByTimeAsync(0);
    expect(published.at(-1)?.map((e) => e.rawLine)).toEqual(['2025-03-13 09:00:00 first', '2025-03-13 09:00:05 second']);

    log += '2025-03-13 09:01:00 unannounced\n';
    await vi.advanceTimersByTimeAsync(60000);
    expect(published.at(-1)).toHaveLength(3);
  });

  it('publishes nothing when a check fails, and skips checks while one is in flight', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const realtime = TestBed.inject(LogRealtimeService);
    await realtime.start();
    const published = vi.fn();
    realtime.logEntries$.subscribe(published);
    ipc.on('get_log_file_stamp', () => {
      throw 'Failed to read log file: Permission denied (os error 13)';
    });
    logChanged();
    await vi.advanceTimersByTimeAsync(0);
    expect(published).toHaveBeenCalledTimes(1);
    expect(console.error).toHaveBeenCalledWith(
      'Error refreshing log data:',
      'Failed to read log file: Permission denied (os error 13)',
    );

    let answer: (text: string) => void = () => {};
    ipc.on('get_log_file_stamp', () => 'a new stamp');
    ipc.on('read_log_file', () => new Promise<string>((resolve) => (answer = resolve)));
    logChanged();
    await vi.advanceTimersByTimeAsync(0);
    await vi.advanceTimersByTimeAsync(60000); // the minute's check meets the pending one
    expect(ipc.calls('read_log_file')).toHaveLength(2); // the load and the pending check
    answer('2025-03-13 09:00:00\n');
    await vi.advanceTimersByTimeAsync(0);
    expect(published).toHaveBeenCalledTimes(2); // the reset signature makes the good reading a change
  });
});
