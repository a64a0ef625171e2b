import { CdkTrapFocus } from '@angular/cdk/a11y';
import { Component, Injector, inject, output, signal } from '@angular/core';
import { focusAfterRender } from '../core/focus';
import { SetupSteps } from './setup-steps';
import { WelcomeScreen } from './welcome-screen';

/** The first-launch flow over the whole window: welcome, then the setup steps. */
@Component({
  selector: 'app-welcome-modal',
  imports: [CdkTrapFocus, WelcomeScreen, SetupSteps],
  template: `
    <div class="backdrop">
      <div
        class="panel"
        role="dialog"
        aria-modal="true"
        aria-label="Welcome to Morvo"
        cdkTrapFocus
        [cdkTrapFocusAutoCapture]="true"
        (keydown.escape)="onEscape()"
      >
        <div class="scroller">
          @if (currentStep() === 'welcome') {
            <app-welcome-screen (next)="show('setup')" (skip)="completed.emit()" />
          } @else {
            <app-setup-steps (back)="show('welcome')" (continue)="completed.emit()" />
          }
        </div>
      </div>
    </div>
  `,
  styles: `
    .backdrop {
      position: fixed;
      inset: 0;
      z-index: 800;
      display: flex;
      align-items: center;
      justify-content: center;
      background: rgb(0 0 0 / 50%);
      backdrop-filter: blur(4px);
    }
    /* The panel keeps its rounded corners; its content scrolls inside, away from them. */
    .panel {
      display: flex;
      width: calc(100% - 32px);
      max-width: 48rem;
      max-height: 90vh;
      overflow: hidden;
      padding: var(--radius) 0;
      border-radius: var(--radius);
      border: 1px solid var(--border);
      background: var(--card);
      color: var(--card-foreground);
    }
    .scroller {
      flex: 1;
      min-height: 0;
      overflow-y: auto;
      padding: calc(1.75rem - var(--radius)) 1.75rem;
    }
  `,
})
export class WelcomeModal {
  readonly completed = output<void>();
  protected readonly currentStep = signal<'welcome' | 'setup'>('welcome');
  private readonly injector = inject(Injector);

  protected show(step: 'welcome' | 'setup'): void {
    this.currentStep.set(step);
    focusAfterRender(this.injector, step === 'setup' ? 'app-camera-step .action' : 'app-welcome-screen .start');
  }

  /** Escape skips the greeting, as its Skip does; the setup steps stay until they are done. */
  protected onEscape(): void {
    if (this.currentStep() === 'welcome') this.completed.emit();
  }
}
