import { Component, Injector, OnDestroy, OnInit, computed, inject, signal } from '@angular/core';
import { Subscription } from 'rxjs';
import { CameraPreview } from './camera-preview';
import {
  AlertTriangle, CheckCircle2, Hourglass, LucideAngularModule, Pause, PauseCircle, Play, Square, Volume2, VolumeX, X,
} from 'lucide-angular';
import { DetectorService } from './detector-service';
import { PAUSE_CHOICES, PauseChoice, pausedUntilText } from './pause-times';
import { focusAfterRender } from '../core/focus';
import { PREF, isSilentMode } from '../core/preferences';
import { Card } from '../layout/card';
import { Switch } from '../layout/switch';

const STDERR_PREFIX = '[Python stderr] ';
/** What GLib ("(morvo:123): GStreamer-CRITICAL **") and OpenCV ("[ WARN:0@0.1]") write: never the reason. */
const LIBRARY_LINE = /^(\([^)]*:\d+\): |\[ ?(WARN|ERROR|INFO|DEBUG):)/;

/**
 * An error text as the user reads it: one leading line, and the full text as
 * details when there is more. The detector prints its reason for ending as
 * its last line on standard error, after whatever OpenCV and GStreamer said.
 */
export function errorParts(text: string): { lead: string; details: string | null } {
  const lines = text.split('\n');
  if (lines.length === 1) return { lead: text, details: null };
  const reason = [...lines]
    .reverse()
    .filter((line) => line.startsWith(STDERR_PREFIX))
    .map((line) => line.slice(STDERR_PREFIX.length).trim())
    .find((line) => line && !LIBRARY_LINE.test(line));
  const prefix = text.startsWith('Error: ') ? 'Error: ' : '';
  return { lead: reason ? prefix + reason : lines[0], details: text };
}

/** The Live Monitor: starts and stops the detector, silent mode, and the camera preview. */
@Component({
  selector: 'app-detection',
  imports: [Card, LucideAngularModule, CameraPreview, Switch],
  templateUrl: './detection.html',
  styleUrl: './detection.css',
})
export class Detection implements OnInit, OnDestroy {
  private readonly detector = inject(DetectorService);
  private readonly injector = inject(Injector);
  protected readonly icons = {
    AlertTriangle, CheckCircle2, Hourglass, Pause, PauseCircle, Play, Square, Volume2, VolumeX, X,
  };
  protected readonly pauseChoices = PAUSE_CHOICES;

  protected readonly isRunning = this.detector.isRunning;
  protected readonly isReady = this.detector.isReady;
  protected readonly pausedUntil = this.detector.pausedUntil;
  protected readonly waitingForCamera = this.detector.waitingForCamera;
  protected readonly steppedAside = this.detector.steppedAsideForLock;
  protected readonly pausedText = computed(() => {
    const until = this.pausedUntil();
    return until ? pausedUntilText(until) : '';
  });
  protected readonly errorMessage = signal<string | Error | null>(null);
  /** A preview frame is on screen. */
  protected readonly isCameraActive = signal(false);
  /** The preview follows readiness; a stop turns it off before the command goes out. */
  protected readonly previewOn = signal(false);
  protected readonly isSilentMode = signal(false);
  /** A start is on its way (the backend watches the detector for up to 3 s). */
  protected readonly isStarting = signal(false);
  protected readonly error = computed(() => errorParts(this.errorText()));
  private readonly subscriptions = new Subscription();
  /** A stop (or restart) asked for here: the running flag's fall is no surprise. */
  private expectingStop = false;

  ngOnInit(): void {
    this.isSilentMode.set(isSilentMode());
    this.subscriptions.add(
      this.detector.isReady$.subscribe((ready) => {
        if (ready) console.log('Detector is ready, starting camera preview');
        this.previewOn.set(ready);
      }),
    );
    let wasRunning = this.detector.isRunning();
    this.subscriptions.add(
      this.detector.isRunning$.subscribe((running) => {
        if (wasRunning && !running && !this.expectingStop) void this.reportUnexpectedStop();
        wasRunning = running;
      }),
    );
  }

  ngOnDestroy(): void {
    this.previewOn.set(false);
    this.subscriptions.unsubscribe();
  }

  protected errorText(): string {
    const error = this.errorMessage();
    return error instanceof Error ? String(error) : (error ?? '');
  }

  protected start(): Promise<void> {
    return this.starting(() => this.detector.startDetector());
  }

  protected resume(): Promise<void> {
    return this.starting(() => this.detector.resume());
  }

  protected stop(): Promise<void> {
    return this.stopping(() => this.detector.stopDetector());
  }

  protected pause(choice: PauseChoice): Promise<void> {
    return this.stopping(() => this.detector.pause(choice));
  }

  protected stopWaiting(): Promise<void> {
    return this.attempt(() => this.detector.stopWaiting());
  }

  protected endPause(): Promise<void> {
    return this.attempt(() => this.detector.cancelPause());
  }

  /** A start, one at a time: a second one while the first runs does nothing. */
  private async starting(action: () => Promise<void>): Promise<void> {
    if (this.isStarting()) return;
    this.isStarting.set(true);
    try {
      await this.attempt(action);
    } finally {
      this.isStarting.set(false);
    }
  }

  /** The camera goes off at the user's word: the preview first, and the fall of the running flag is no surprise. */
  private async stopping(action: () => Promise<void>): Promise<void> {
    this.previewOn.set(false);
    this.expectingStop = true;
    try {
      await this.attempt(action);
    } finally {
      this.expectingStop = false;
    }
  }

  /**
   * Clears the error box, then fills it with the action's failure. The button
   * pressed gives way to the next state's, which takes the focus.
   */
  private async attempt(action: () => Promise<void>): Promise<void> {
    this.errorMessage.set(null);
    try {
      await action();
    } catch (error) {
      this.errorMessage.set(error instanceof Error ? error : String(error));
    }
    focusAfterRender(this.injector, 'app-detection .main-button:not(:disabled)', 'app-detection .error-close');
  }

  protected async toggleSilentMode(): Promise<void> {
    const silent = !this.isSilentMode();
    this.isSilentMode.set(silent);
    localStorage.setItem(PREF.silentMode, silent ? 'true' : 'false');
    void this.detector.syncSettings();
    if (!this.detector.isRunning()) return;
    console.log('Detector is running, restarting with new silent mode setting...');
    this.expectingStop = true;
    try {
      await this.detector.restartWithCurrentSettings();
    } catch (error) {
      console.error('Error restarting detector:', error);
      this.errorMessage.set('Failed to apply silent mode change');
    } finally {
      this.expectingStop = false;
    }
  }

  protected closeError(): void {
    this.errorMessage.set(null);
  }

  /** The detector ended by itself (a camera that failed): say why, unless it is waited for. */
  private async reportUnexpectedStop(): Promise<void> {
    await this.detector.checkWatchState();
    if (this.waitingForCamera() || this.steppedAside()) return;
    const reason = await this.detector.getLastError();
    if (reason) this.errorMessage.set(reason);
  }
}
