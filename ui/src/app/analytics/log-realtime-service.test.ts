import { TestBed } from '@angular/core/testing';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeIpc } from '../testing/fake-ipc';
import { LogEntry } from '../detection-log/detection-log';
import { LogRealtimeService } from './log-realtime-service';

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

  it('publishes the first reading, then only changes, from one timer however often it is started', async () => {
    const realtime = TestBed.inject(LogRealtimeService);
    const published: LogEntry[][] = [];
    realtime.logEntries$.subscribe((entries) => published.push(entries));
    expect(published).toEqual([[]]);

    await Promise.all([realtime.start(), realtime.start()]);
    expect(published).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(9000);
    expect(ipc.calls('get_log_file_stamp')).toHaveLength(4); // the load and three checks
    expect(ipc.calls('read_log_file')).toHaveLength(1); // the load only
    expect(published).toHaveLength(2);

    log += '2025-03-13 09:59:00 detected\n';
    await vi.advanceTimersByTimeAsync(3000);
    expect(published).toHaveLength(3);
    expect(published[2].map((e) => e.rawLine)).toEqual(['2025-03-13 09:59:00 detected']);

    const late: LogEntry[][] = [];
    realtime.logEntries$.subscribe((entries) => late.push(entries));
    expect(late).toEqual([published[2]]);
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
    await vi.advanceTimersByTimeAsync(3000);
    expect(published).toHaveBeenCalledTimes(1);
    expect(console.error).toHaveBeenCalledWith(
      'Error refreshing log data:',
      'Failed to read log file: Permission denied (os error 13)',
    );

    let answer: (text: string) => void = () => {};
    ipc.on('get_log_file_stamp', () => 'a new stamp');
    ipc.on('read_log_file', () => new Promise<string>((resolve) => (answer = resolve)));
    await vi.advanceTimersByTimeAsync(9000);
    expect(ipc.calls('read_log_file')).toHaveLength(2); // the load and the pending check
    answer('2025-03-13 09:00:00\n');
    await vi.advanceTimersByTimeAsync(0);
    expect(published).toHaveBeenCalledTimes(2); // the reset signature makes the good reading a change
  });
});
