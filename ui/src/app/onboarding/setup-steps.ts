import { Component, Injector, computed, inject, output, signal, viewChild } from '@angular/core';
import { ArrowLeft, LucideAngularModule } from 'lucide-angular';
import { focusAfterRender } from '../core/focus';
import { CameraStep } from './camera-step';
import { DetectionStep } from './detection-step';
import { JournalStep } from './journal-step';

/** The three setup steps, in order: camera, detection test, first entry. */
@Component({
  selector: 'app-setup-steps',
  imports: [LucideAngularModule, CameraStep, DetectionStep, JournalStep],
  template: `
    <button type="button" class="back" (click)="back.emit()">
      <lucide-icon [img]="ArrowLeft" [size]="16" /> Back
    </button>
    <h2>Setup Morvo</h2>
    <p class="progress">Progress: {{ completedSteps() }}/3 steps completed</p>
    <div class="steps">
      <app-camera-step (completed)="onCameraComplete()" />
      <app-detection-step (completed)="onDetectionComplete()" />
      <app-journal-step (completed)="onJournalComplete()" />
    </div>
    <button type="button" class="continue button-primary" [disabled]="!allStepsComplete()" (click)="onContinue()">
      {{ allStepsComplete() ? 'Continue' : 'Complete all steps to continue' }}
    </button>
  `,
  styles: `
    :host {
      display: flex;
      flex-direction: column;
      gap: 1rem;
    }
    .back {
      align-self: flex-start;
      display: inline-flex;
      align-items: center;
      gap: 0.375rem;
      padding: 0;
      border: none;
      background: none;
      color: var(--muted-foreground);
      font-size: 0.875rem;
      cursor: pointer;
    }
    h2 {
      margin: 0;
      font-size: 1.5rem;
    }
    .progress {
      margin: -0.5rem 0 0;
      font-size: 0.875rem;
      color: var(--muted-foreground);
    }
    .steps {
      display: flex;
      flex-direction: column;
      gap: 0.875rem;
    }
  `,
})
export class SetupSteps {
  readonly continue = output<void>();
  readonly back = output<void>();
  protected readonly ArrowLeft = ArrowLeft;
  protected readonly cameraComplete = signal(false);
  protected readonly detectionComplete = signal(false);
  protected readonly journalComplete = signal(false);
  protected readonly completedSteps = computed(
    () => [this.cameraComplete(), this.detectionComplete(), this.journalComplete()].filter(Boolean).length,
  );
  protected readonly allStepsComplete = computed(() => this.completedSteps() === 3);
  private readonly detectionStep = viewChild.required(DetectionStep);
  private readonly journalStep = viewChild.required(JournalStep);
  private readonly injector = inject(Injector);

  protected onCameraComplete(): void {
    this.cameraComplete.set(true);
    this.detectionStep().enable();
    focusAfterRender(this.injector, 'app-detection-step .action');
  }

  protected onDetectionComplete(): void {
    this.detectionComplete.set(true);
    this.journalStep().enable();
    focusAfterRender(this.injector, 'app-journal-step app-mood-picker button');
  }

  protected onJournalComplete(): void {
    this.journalComplete.set(true);
    focusAfterRender(this.injector, 'app-setup-steps .continue');
  }

  protected onContinue(): void {
    if (this.allStepsComplete()) this.continue.emit();
  }
}
