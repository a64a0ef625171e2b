import { CdkTrapFocus } from '@angular/cdk/a11y';
import { Component, Injector, OnInit, inject, signal } from '@angular/core';
import { BackendService, inDesktopShell } from '../core/backend-service';
import { focusAfterRender } from '../core/focus';
import { ToastService } from '../core/toast-service';

/** "1 pose", "3 poses" */
export const posesText = (count: number): string => `${count.toLocaleString('en-US')} ${count === 1 ? 'pose' : 'poses'}`;

/**
 * What the detector learned from the "Not biting" marks: how many poses it
 * holds alerts back for, and forgetting them (the marks themselves stay).
 */
@Component({
  selector: 'app-learned-poses',
  imports: [CdkTrapFocus],
  template: `
    <p class="line" data-testid="learned-poses" tabindex="-1">
      @if (count() > 0) {
        Morvo stays quiet when your hand is at your mouth the way it was at an alert you marked "Not biting".
        Learned from your marks: {{ posesText(count()) }}.
      } @else {
        Nothing learned yet. Mark an alert "Not biting" on its notification or on the dashboard, and Morvo stays
        quiet the next time your hand is held that way.
      }
    </p>
    @if (confirming()) {
      <div
        class="confirm"
        role="alertdialog"
        aria-label="Forget what I marked"
        aria-describedby="forget-question"
        cdkTrapFocus
        (keydown.escape)="cancel($event)"
      >
        <p id="forget-question">
          Forget the {{ posesText(count()) }} learned from your marks? Alerts in those poses sound again. Your marks
          stay on the dashboard.
        </p>
        <div class="actions">
          <button type="button" class="forget" (click)="forget()">Forget</button>
          <button type="button" class="cancel" (click)="cancel()">Cancel</button>
        </div>
      </div>
    } @else {
      <button type="button" class="ask" [disabled]="count() === 0" (click)="ask()">
        Forget what I marked
      </button>
    }
  `,
  styles: `
    p {
      margin: 0;
    }
    .line {
      font-size: 0.8125rem;
      color: var(--muted-foreground);
    }
    .line:focus {
      outline: none;
    }
    button {
      margin-top: 1rem;
      padding: 0.5rem 1rem;
      border: 1px solid var(--border);
      border-radius: 0.5rem;
      background: var(--background);
      color: var(--foreground);
      font-size: 0.875rem;
      font-weight: 500;
      cursor: pointer;
    }
    button:disabled {
      opacity: 0.5;
      cursor: default;
    }
    .confirm {
      margin-top: 1rem;
      padding: 0.75rem 1rem;
      border: 1px solid var(--danger-border);
      border-radius: 0.5rem;
      background: var(--danger-bg);
      font-size: 0.8125rem;
    }
    .actions {
      display: flex;
      gap: 0.5rem;
    }
    .actions button {
      margin-top: 0.75rem;
    }
    .forget {
      border-color: var(--danger-border);
      color: var(--danger-fg);
    }
  `,
})
export class LearnedPoses implements OnInit {
  private readonly backend = inject(BackendService);
  private readonly toasts = inject(ToastService);
  private readonly injector = inject(Injector);

  protected readonly posesText = posesText;
  protected readonly count = signal(0);
  protected readonly confirming = signal(false);

  async ngOnInit(): Promise<void> {
    if (!inDesktopShell()) return;
    try {
      this.count.set(await this.backend.invoke('read_not_biting_poses'));
    } catch (error) {
      console.error('Failed to read the learned poses:', error);
    }
  }

  /** The question takes the focus on its safe answer; Tab stays within it. */
  protected ask(): void {
    this.confirming.set(true);
    focusAfterRender(this.injector, 'app-learned-poses .confirm .cancel');
  }

  protected cancel(event?: Event): void {
    event?.preventDefault();
    this.confirming.set(false);
    focusAfterRender(this.injector, 'app-learned-poses .ask');
  }

  protected async forget(): Promise<void> {
    this.confirming.set(false);
    try {
      await this.backend.invoke('forget_not_biting_poses');
      this.count.set(0);
      this.toasts.success('Morvo forgot what you marked');
      // The button is disabled now: the line saying nothing is learned takes the focus.
      focusAfterRender(this.injector, 'app-learned-poses .line');
    } catch (error) {
      this.toasts.error(`Failed to forget what you marked: ${error}`);
      focusAfterRender(this.injector, 'app-learned-poses .ask');
    }
  }
}
