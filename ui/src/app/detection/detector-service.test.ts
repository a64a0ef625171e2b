import { TestBed } from '@angular/core/testing';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeIpc } from '../testing/fake-ipc';
import { DetectorService, detectionLines } from './detector-service';

describe('detectionLines', () => {
  it('drops blank and header lines, keeps indented comments, trims', () => {
    const text = '# Morvo Detection Log\n# Created: 2025-03-14 08:58:02\n\n  \n2025-03-14 09:26:53 a\r\n  # indented\n2025-03-14 14:02:11';
    expect(detectionLines(text)).toEqual(['2025-03-14 09:26:53 a', '# indented', '2025-03-14 14:02:11']);
    expect(detectionLines('# Morvo Detection Log\n# Created: x\n')).toEqual([]);
  });
});

describe('DetectorService', () => {
  let ipc: FakeIpc;
  let running: boolean;
  let ready: boolean;
  let log: string;
  let lastError: string | null;

  beforeEach(() => {
    vi.useFakeTimers();
    localStorage.clear();
    running = false;
    ready = false;
    log = '# Morvo Detection Log\n# Created: 2025-03-14 08:58:02\n';
    lastError = null;
    ipc = new FakeIpc()
      .on('get_detector_status', () => running)
      .on('get_detector_ready', () => ready)
      .on('read_log_file', () => log)
      .on('get_detector_last_error', () => lastError)
      .on('start_detector', () => {
        running = true;
        return 'Detection started with executable at "/x"';
      })
      .on('stop_detector', () => {
        running = false;
        return 'Detector stopped successfully';
      })
      .install();
  });

  afterEach(() => {
    TestBed.resetTestingModule();
    FakeIpc.uninstall();
    vi.useRealTimers();
  });

  const service = () => TestBed.inject(DetectorService);

  it('starts with the stored alert settings and publishes running', async () => {
    localStorage.setItem('silentMode', 'true');
    localStorage.setItem('alertVolume', '150');
    const detector = service();
    await detector.startDetector();
    expect(ipc.calls('start_detector')).toEqual([{ alert: 'silent', volume: 100, camera: '' }]);
    expect(detector.isRunning()).toBe(true);
  });

  it('turns a failed start into the exit report when there is one, else the error text', async () => {
    const detector = service();
    ipc.on('start_detector', () => {
      throw 'Detector is already running';
    });
    await expect(detector.startDetector()).rejects.toThrowError(/^Detector is already running$/);
    lastError = '  Detector exited during startup with status 256 (exit code 1). Recent logs:\n[Python stderr] boom \n';
    const error = await detector.startDetector().catch((e: unknown) => e);
    expect(error).toBeInstanceOf(Error);
    expect((error as Error).message).toBe(
      'Detector exited during startup with status 256 (exit code 1). Recent logs:\n[Python stderr] boom',
    );
  });

  it('stops polling readiness after 30 attempts', async () => {
    const log = vi.spyOn(console, 'log').mockImplementation(() => {});
    const detector = service();
    await detector.startDetector();
    await vi.advanceTimersByTimeAsync(40_000);
    expect(ipc.calls('get_detector_ready').length).toBeGreaterThanOrEqual(30);
    expect(log).toHaveBeenCalledWith('Stopped polling for ready state');
    expect(detector.isReady()).toBe(false);
  });

  it('tells every listener of a new last line once, and only while running', async () => {
    const detector = service();
    const first = vi.fn();
    const second = vi.fn();
    detector.onDetection(first);
    const cancelSecond = detector.onDetection(second);
    await vi.advanceTimersByTimeAsync(0);

    log += '2025-03-14 09:26:53 seen while stopped\n';
    await vi.advanceTimersByTimeAsync(3000);
    expect(first).not.toHaveBeenCalled();
    expect(vi.getTimerCount()).toBe(1); // the status poll alone wakes a stopped page

    await detector.startDetector();
    await vi.advanceTimersByTimeAsync(3000);
    expect(first).toHaveBeenCalledTimes(1);
    expect(second).toHaveBeenCalledTimes(1);

    await vi.advanceTimersByTimeAsync(6000); // unchanged last line
    expect(first).toHaveBeenCalledTimes(1);

    cancelSecond();
    log += '2025-03-14 09:30:00 again\n';
    await vi.advanceTimersByTimeAsync(3000);
    expect(first).toHaveBeenCalledTimes(2);
    expect(second).toHaveBeenCalledTimes(1);
  });

  it('restarts a running detector with the settings stored since its start, and leaves a stopped one alone', async () => {
    vi.spyOn(console, 'log').mockImplementation(() => {});
    const detector = service();
    expect(await detector.restartWithCurrentSettings()).toBe(false);
    expect(ipc.calls('stop_detector')).toEqual([]);

    await detector.startDetector();
    localStorage.setItem('silentMode', 'true');
    const restart = detector.restartWithCurrentSettings();
    await vi.advanceTimersByTimeAsync(499);
    expect(ipc.calls('stop_detector')).toHaveLength(1);
    expect(ipc.calls('start_detector')).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(await restart).toBe(true);
    expect(ipc.calls('start_detector').at(-1)).toEqual({ alert: 'silent', volume: 75, camera: '' });
    expect(detector.isRunning()).toBe(true);
  });

  it('keeps the flags when the status poll fails', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    running = true;
    ready = true;
    const detector = service();
    await vi.advanceTimersByTimeAsync(0);
    expect(detector.isReady()).toBe(true);
    ipc.on('get_detector_status', () => {
      throw 'gone';
    });
    await vi.advanceTimersByTimeAsync(2000);
    expect(detector.isRunning()).toBe(true);
    expect(detector.isReady()).toBe(true);
  });
});
