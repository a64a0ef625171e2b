import { Component, OnDestroy, output, signal } from '@angular/core';
import { Camera } from 'lucide-angular';
import { StepCard } from './step-card';

const PROCESSING_MS = 2000;

/** The text for a camera request that failed, by the error's name. */
export function cameraErrorText(error: unknown): string {
  const name = (error as { name?: string } | null)?.name;
  if (name === 'NotAllowedError') return 'Camera access denied. Please enable it in your browser settings.';
  if (name === 'NotFoundError') return 'No camera found. Please connect a camera and try again.';
  return 'Failed to access camera. Please try again.';
}

/** Asks for camera access once and lets the camera go at once. */
@Component({
  selector: 'app-camera-step',
  imports: [StepCard],
  template: `
    <app-step-card
      title="Enable Camera Access"
      badge="Enabled"
      [icon]="icons.Camera"
      [complete]="isComplete()"
      [failed]="hasError()"
    >
      <p class="muted">We need camera access to detect nail-biting gestures</p>
      @if (hasError()) {
        <div class="error-box" role="alert">{{ errorMessage() }}</div>
      }
      @if (isComplete()) {
        <p class="success">Camera permission granted successfully!</p>
      } @else {
        <button
          type="button"
          class="action"
          [disabled]="isRequesting() || isProcessing()"
          (click)="requestPermission()"
        >
          @if (isRequesting()) {
            <span class="ring spin" aria-hidden="true"></span> Requesting...
          } @else if (isProcessing()) {
            <span class="ring spin" aria-hidden="true"></span> Processing...
          } @else {
            {{ hasError() ? 'Try Again' : 'Request Permission' }}
          }
        </button>
      }
    </app-step-card>
  `,
  styleUrl: './step-body.css',
})
export class CameraStep implements OnDestroy {
  readonly completed = output<void>();
  protected readonly icons = { Camera };
  protected readonly isComplete = signal(false);
  protected readonly isRequesting = signal(false);
  protected readonly isProcessing = signal(false);
  protected readonly hasError = signal(false);
  protected readonly errorMessage = signal('');
  private processing: ReturnType<typeof setTimeout> | undefined;

  ngOnDestroy(): void {
    clearTimeout(this.processing);
  }

  protected async requestPermission(): Promise<void> {
    this.isRequesting.set(true);
    this.hasError.set(false);
    this.errorMessage.set('');
    try {
      const stream = await navigator.mediaDevices.getUserMedia({ video: true, audio: false });
      // The detector is the camera's user; this only asks for access.
      stream.getTracks().forEach((track) => track.stop());
      this.isRequesting.set(false);
      this.isProcessing.set(true);
      this.processing = setTimeout(() => {
        this.isProcessing.set(false);
        this.isComplete.set(true);
        this.completed.emit();
      }, PROCESSING_MS);
    } catch (error) {
      console.error('Camera permission denied:', error);
      this.hasError.set(true);
      this.errorMessage.set(cameraErrorText(error));
      this.isRequesting.set(false);
      this.isProcessing.set(false);
    }
  }
}
