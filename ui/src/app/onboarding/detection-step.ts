import { Component, Injector, OnDestroy, inject, output, signal } from '@angular/core';
import { CheckCircle2, LucideAngularModule, Video } from 'lucide-angular';
import { focusAfterRender } from '../core/focus';
import { CameraPreview } from '../detection/camera-preview';
import { DetectorService } from '../detection/detector-service';
import { DetectionMarksService } from '../marks/detection-marks-service';
import { StepCard } from './step-card';

type DetectionStatus = 'idle' | 'detecting' | 'detected';

/**
 * A first real detection. The detector is started as for a session and is
 * the camera's only user; the preview shows the frames it hands over.
 */
@Component({
  selector: 'app-detection-step',
  imports: [LucideAngularModule, CameraPreview, StepCard],
  template: `
    <app-step-card
      title="Test Detection"
      badge="Detection Tested"
      [icon]="icons.Video"
      [complete]="isComplete()"
      [disabled]="disabled()"
      [primary]="!disabled()"
    >
      @if (disabled()) {
        <p class="muted">Complete camera setup first</p>
      } @else if (isComplete()) {
        <p class="success">Detection is working and ready to use</p>
      } @else {
        <p class="muted">Raise your hand to your mouth to test detection</p>
        @if (errorMessage()) {
          <div class="error-box" role="alert">{{ errorMessage() }}</div>
        }
        @if (!isDetecting()) {
          <div class="note-box">
            <strong>First time note:</strong> Initial detection startup may take up to 30 seconds as
            models are loaded. This only happens once.
          </div>
          <button type="button" class="action" [disabled]="isStarting()" (click)="startTesting()">
            @if (isStarting()) {
              <span class="ring spin" aria-hidden="true"></span> Starting...
            } @else {
              Start Testing
            }
          </button>
        } @else {
          <div class="test-preview">
            <app-camera-preview [active]="isReady()" [mirrored]="true" />
            <div class="status-bar" data-testid="detection-test-status">
              @if (detectionStatus() === 'detected') {
                <lucide-icon [img]="icons.CheckCircle2" [size]="16" class="detected" /> ✓ Gesture detected!
              } @else if (isReady()) {
                <span class="ring spin" aria-hidden="true"></span> Detection active...
              } @else {
                <span class="ring spin" aria-hidden="true"></span> Initializing detector...
              }
            </div>
          </div>
          @if (detectionStatus() === 'detected') {
            <button type="button" class="action secondary" (click)="stopTesting()">Continue</button>
          }
        }
      }
    </app-step-card>
  `,
  styleUrls: ['./step-body.css'],
  styles: `
    .test-preview {
      position: relative;
      border-radius: var(--radius);
      overflow: hidden;
    }
    .status-bar {
      position: absolute;
      left: 0;
      right: 0;
      bottom: 0;
      display: flex;
      align-items: center;
      gap: 0.5rem;
      padding: 0.5rem 0.75rem;
      background: rgb(0 0 0 / 60%);
      color: #fff;
      font-size: 0.8125rem;
    }
    .detected {
      color: #4ade80;
    }
  `,
})
export class DetectionStep implements OnDestroy {
  private readonly detector = inject(DetectorService);
  private readonly injector = inject(Injector);
  private readonly marks = inject(DetectionMarksService);
  readonly completed = output<void>();
  protected readonly icons = { CheckCircle2, Video };
  protected readonly disabled = signal(true);
  protected readonly isComplete = signal(false);
  protected readonly isStarting = signal(false);
  protected readonly isDetecting = signal(false);
  protected readonly detectionStatus = signal<DetectionStatus>('idle');
  protected readonly errorMessage = signal('');
  protected readonly isReady = this.detector.isReady;
  private cancelListener: (() => void) | null = null;
  private destroyed = false;

  enable(): void {
    this.disabled.set(false);
  }

  ngOnDestroy(): void {
    // Leaving the steps never leaves a detector running.
    this.destroyed = true;
    void this.stopTesting();
  }

  protected async startTesting(): Promise<void> {
    this.isStarting.set(true);
    this.errorMessage.set('');
    try {
      this.isDetecting.set(true);
      this.detectionStatus.set('detecting');
      await this.detector.startDetector();
      this.cancelListener = this.detector.onDetection((line) => {
        console.log('[DetectionStep] Detection received!');
        // A gesture made to test the detector is no biting: the figures leave it out.
        this.marks.keepOutAsSetupTest(line);
        this.detectionStatus.set('detected');
      });
    } catch (error) {
      console.error('Failed to start detection test:', error);
      this.errorMessage.set(error instanceof Error ? error.message : String(error));
      await this.stopTesting();
    } finally {
      this.isStarting.set(false);
      focusAfterRender(this.injector, 'app-detection-step .action');
    }
  }

  protected async stopTesting(): Promise<void> {
    try {
      await this.detector.stopDetector();
    } catch (error) {
      console.error('Failed to stop detector:', error);
    }
    this.cancelListener?.();
    this.cancelListener = null;
    this.isDetecting.set(false);
    if (this.detectionStatus() === 'detected' && !this.destroyed) {
      this.isComplete.set(true);
      this.completed.emit();
    }
    this.detectionStatus.set('idle');
  }
}
