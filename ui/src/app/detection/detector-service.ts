import { Injectable, OnDestroy, Signal, inject, signal } from '@angular/core';
import { toSignal } from '@angular/core/rxjs-interop';
import { BehaviorSubject, Observable, Subscription, distinctUntilChanged } from 'rxjs';
import { BackendService, WatchState } from '../core/backend-service';
import { PollClock } from '../core/poll-clock';
import { detectorSettings } from '../core/preferences';
import { PauseChoice, pauseEnd } from './pause-times';

const STATUS_POLL_MS = 2000;
const READY_POLL_MS = 1000;
const READY_POLL_ATTEMPTS = 30;
const DETECTION_POLL_MS = 3000;
const RESTART_PAUSE_MS = 500;

/** The detection lines of a detection log: blank and comment lines dropped, trimmed. */
export function detectionLines(text: string): string[] {
  return text
    .split('\n')
    .filter((line) => line.trim() !== '' && !line.startsWith('#'))
    .map((line) => line.trim());
}

/** Starts and stops the detector, follows its running and ready state, reports new detections. */
@Injectable({ providedIn: 'root' })
export class DetectorService implements OnDestroy {
  private readonly backend = inject(BackendService);
  private readonly clock = inject(PollClock);

  private readonly isRunningSubject = new BehaviorSubject<boolean>(false);
  private readonly isReadySubject = new BehaviorSubject<boolean>(false);
  /** The running value now, then each change. */
  readonly isRunning$: Observable<boolean> = this.isRunningSubject.pipe(distinctUntilChanged());
  /** The ready value now, then each change. */
  readonly isReady$: Observable<boolean> = this.isReadySubject.pipe(distinctUntilChanged());
  readonly isRunning: Signal<boolean> = toSignal(this.isRunning$, { requireSync: true });
  readonly isReady: Signal<boolean> = toSignal(this.isReady$, { requireSync: true });

  private readonly pausedUntilValue = signal<Date | null>(null);
  private readonly waitingValue = signal(false);
  private readonly lockedValue = signal(false);
  /** When a pause under way ends; null while not paused. */
  readonly pausedUntil = this.pausedUntilValue.asReadonly();
  /** The camera is in use by another program: the backend tries again until it is free. */
  readonly waitingForCamera = this.waitingValue.asReadonly();
  /** Detection stepped aside while the screen is locked; it resumes on unlock. */
  readonly steppedAsideForLock = this.lockedValue.asReadonly();

  private lastErrorMessage = '';
  private readonly stopStatusChecks: () => void;

  constructor() {
    void this.syncSettings();
    void this.checkStatus();
    this.stopStatusChecks = this.clock.every(STATUS_POLL_MS, () => void this.checkStatus());
    // Started, stopped or paused elsewhere (the tray, a pause's end, the camera): the backend says so.
    window.addEventListener('morvo-watch-state', this.followBackend);
  }

  ngOnDestroy(): void {
    this.stopStatusChecks();
    window.removeEventListener('morvo-watch-state', this.followBackend);
  }

  private readonly followBackend = (): void => {
    void this.checkWatchState().then(() => this.checkStatus());
  };

  async startDetector(): Promise<void> {
    this.lastErrorMessage = '';
    this.isReadySubject.next(false);
    try {
      const result = await this.backend.invoke('start_detector', detectorSettings());
      console.log(result);
      this.show({ until: null, waiting: false, locked: false });
      this.isRunningSubject.next(true);
      void this.pollReadyState();
    } catch (error) {
      console.error('Failed to start detector:', error);
      // A busy camera is waited for, not an error.
      await this.checkWatchState();
      if (this.waitingValue()) return;
      throw await this.normalizeDetectorError(error);
    }
  }

  async stopDetector(): Promise<void> {
    try {
      this.show({ until: null, waiting: false, locked: false });
      const result = await this.backend.invoke('stop_detector');
      console.log(result);
      this.isRunningSubject.next(false);
      this.isReadySubject.next(false);
    } catch (error) {
      console.error('Failed to stop detector:', error);
      throw error;
    }
  }

  /**
   * Restarts a running detector so that the alert settings stored since its
   * start reach it (the alert is chosen at start); does nothing while stopped.
   * Returns whether a restart happened; fails with the stop or start error.
   */
  async restartWithCurrentSettings(): Promise<boolean> {
    if (!this.isRunningSubject.value) return false;
    await this.stopDetector();
    await new Promise((resolve) => setTimeout(resolve, RESTART_PAUSE_MS));
    await this.startDetector();
    return true;
  }

  /** Stops the detector (camera off) until the chosen moment; the backend starts it again then. */
  async pause(choice: PauseChoice): Promise<void> {
    this.show(await this.backend.invoke('pause_detection', { until: pauseEnd(choice).getTime(), ...detectorSettings() }));
    this.isRunningSubject.next(false);
    this.isReadySubject.next(false);
  }

  /** Ends the pause now: the detector starts with the settings the pause kept. */
  async resume(): Promise<void> {
    this.lastErrorMessage = '';
    try {
      console.log(await this.backend.invoke('resume_detection'));
      this.pausedUntilValue.set(null);
      this.isRunningSubject.next(true);
      void this.pollReadyState();
    } catch (error) {
      this.pausedUntilValue.set(null);
      throw await this.normalizeDetectorError(error);
    }
  }

  /** Ends the pause and stays stopped. */
  async cancelPause(): Promise<void> {
    this.show(await this.backend.invoke('cancel_pause'));
  }

  /** Hands the stored alert, volume and camera to the backend, for starts from the tray; learns the watch state back. */
  async syncSettings(): Promise<void> {
    try {
      this.show(await this.backend.invoke('remember_detector_settings', detectorSettings()));
    } catch (error) {
      console.error('Failed to hand over the detector settings:', error);
    }
  }

  /** Gives up waiting for the camera. */
  async stopWaiting(): Promise<void> {
    this.show(await this.backend.invoke('stop_waiting'));
  }

  async checkWatchState(): Promise<void> {
    try {
      this.show(await this.backend.invoke('get_watch_state'));
    } catch (error) {
      console.error('Failed to check the watch state:', error);
    }
  }

  private show(state: WatchState): void {
    this.pausedUntilValue.set(state.until === null ? null : new Date(state.until));
    this.waitingValue.set(state.waiting);
    this.lockedValue.set(state.locked);
  }

  async checkStatus(): Promise<void> {
    // The backend ends a pause or a wait by itself: ask only while one is under way.
    if (this.pausedUntilValue() || this.waitingValue() || this.lockedValue()) await this.checkWatchState();
    try {
      const running = await this.backend.invoke('get_detector_status');
      this.isRunningSubject.next(running);
      if (running) {
        this.isReadySubject.next(await this.backend.invoke('get_detector_ready'));
      } else {
        this.isReadySubject.next(false);
      }
    } catch (error) {
      console.error('Failed to check detector status:', error);
    }
  }

  async getLastError(): Promise<string> {
    if (this.lastErrorMessage) return this.lastErrorMessage;
    try {
      const error = await this.backend.invoke('get_detector_last_error');
      this.lastErrorMessage = (error ?? '').trim();
      return this.lastErrorMessage;
    } catch (error) {
      console.error('Failed to get detector last error:', error);
      return '';
    }
  }

  async normalizeDetectorError(error: unknown): Promise<Error> {
    const last = await this.getLastError();
    if (last) return new Error(last);
    return error instanceof Error ? error : new Error(String(error));
  }

  /** Asks for readiness once a second, at most 30 times; returns at once. */
  async pollReadyState(): Promise<void> {
    let attempts = 0;
    const poll = async (): Promise<void> => {
      attempts++;
      try {
        const ready = await this.backend.invoke('get_detector_ready');
        const running = this.isRunningSubject.value;
        if (ready) {
          console.log('Detector is ready!');
          this.isReadySubject.next(true);
        } else if (!running || attempts >= READY_POLL_ATTEMPTS) {
          console.log('Stopped polling for ready state');
        } else {
          setTimeout(() => void poll(), READY_POLL_MS);
        }
      } catch (error) {
        console.error('Error polling ready state:', error);
      }
    };
    void poll();
  }

  async getLogs(): Promise<string[]> {
    try {
      return detectionLines(await this.backend.invoke('read_log_file'));
    } catch (error) {
      console.error('Failed to get detector logs:', error);
      throw error;
    }
  }

  /** Calls back once for each new last detection line, with that line; returns the cleanup function. */
  onDetection(callback: (line: string) => void): () => void {
    let lastProcessedLogEntry = '';
    let stopTicks: (() => void) | undefined;
    let following: Subscription | undefined;
    let cancelled = false;
    const tick = async (): Promise<void> => {
      try {
        const lines = await this.getLogs();
        const last = lines.at(-1);
        if (last !== undefined && last !== lastProcessedLogEntry) {
          lastProcessedLogEntry = last;
          callback(last);
        }
      } catch (error) {
        console.error('[DetectorService] Error checking logs:', error);
      }
    };
    this.getLogs()
      .then((lines) => {
        lastProcessedLogEntry = lines.at(-1) ?? '';
      })
      .catch((error: unknown) => console.error('[DetectorService] Error initializing last entry:', error))
      .finally(() => {
        if (cancelled) return;
        // Nothing is read while the detector is stopped, so no timer wakes the page then.
        following = this.isRunning$.subscribe((running) => {
          stopTicks?.();
          stopTicks = running ? this.clock.every(DETECTION_POLL_MS, () => void tick()) : undefined;
        });
      });
    // The backend's word (the page rested while hidden) needs no running flag.
    const reported = (): void => void tick();
    window.addEventListener('morvo-detection', reported);
    return () => {
      cancelled = true;
      following?.unsubscribe();
      stopTicks?.();
      window.removeEventListener('morvo-detection', reported);
    };
  }
}
