import { Component, OnDestroy, inject, output, signal } from '@angular/core';
import { Camera } from 'lucide-angular';
import { BackendService, CameraState, inDesktopShell } from '../core/backend-service';
import { StepCard } from './step-card';

const PROCESSING_MS = 2000;

/** The text for a camera request that failed, by the error's name. */
export function cameraErrorText(error: unknown): string {
  const name = (error as { name?: string } | null)?.name;
  if (name === 'NotAllowedError') return 'Camera access denied. Please enable it in your browser settings.';
  if (name === 'NotFoundError') return 'No camera found. Please connect a camera and try again.';
  if (name === 'NotReadableError') return 'Camera is in use by another program. Close it and try again.';
  return 'Failed to access camera. Please try again.';
}

/** The error a camera check stands for, named as the web view names its camera failures. */
const CHECK_ERRORS: Record<Exclude<CameraState, 'ready'>, { name: string; message: string }> = {
  missing: { name: 'NotFoundError', message: 'No camera found' },
  denied: { name: 'NotAllowedError', message: 'No permission to use the camera' },
  busy: { name: 'NotReadableError', message: 'The camera is busy (used by another program)' },
};

/**
 * Checks the camera the way the detector will open it. In the desktop shell
 * the detector is the camera's only user and the web view may see no camera
 * at all, so the backend looks at the device; elsewhere the web view asks for
 * it once and lets it go at once.
 */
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
  private readonly backend = inject(BackendService);

  ngOnDestroy(): void {
    clearTimeout(this.processing);
  }

  protected async requestPermission(): Promise<void> {
    this.isRequesting.set(true);
    this.hasError.set(false);
    this.errorMessage.set('');
    try {
      await this.checkCamera();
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

  private async checkCamera(): Promise<void> {
    if (inDesktopShell()) {
      const { state, source } = await this.backend.invoke('check_camera');
      if (state === 'ready') return;
      const { name, message } = CHECK_ERRORS[state];
      throw new DOMException(`${message} (${source})`, name);
    }
    const stream = await navigator.mediaDevices.getUserMedia({ video: true, audio: false });
    stream.getTracks().forEach((track) => track.stop());
  }
}
