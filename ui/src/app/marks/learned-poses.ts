import { Component, OnInit, inject, signal } from '@angular/core';
import { BackendService, inDesktopShell } from '../core/backend-service';
import { ToastService } from '../core/toast-service';

/** "1 pose", "3 poses" */
export const posesText = (count: number): string => `${count.toLocaleString('en-US')} ${count === 1 ? 'pose' : 'poses'}`;

/**
 * What the detector learned from the "Not biting" marks: how many poses it
 * holds alerts back for, and forgetting them (the marks themselves stay).
 */
@Component({
  selector: 'app-learned-poses',
  template: `
    <p class="line" data-testid="learned-poses">
      @if (count() > 0) {
        Morvo stays quiet when your hand is at your mouth the way it was at an alert you marked "Not biting".
        Learned from your marks: {{ posesText(count()) }}.
      } @else {
        Nothing learned yet. Mark an alert "Not biting" on its notification or on the dashboard, and Morvo stays
        quiet the next time your hand is held that way.
      }
    </p>
    @if (confirming()) {
      <div class="confirm" role="group" aria-label="Forget what I marked">
        <p>
          Forget the {{ posesText(count()) }} learned from your marks? Alerts in those poses sound again. Your marks
          stay on the dashboard.
        </p>
        <div class="actions">
          <button type="button" class="forget" (click)="forget()">Forget</button>
          <button type="button" class="cancel" (click)="confirming.set(false)">Cancel</button>
        </div>
      </div>
    } @else {
      <button type="button" class="ask" [disabled]="count() === 0" (click)="confirming.set(true)">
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

  protected async forget(): Promise<void> {
    this.confirming.set(false);
    try {
      await this.backend.invoke('forget_not_biting_poses');
      this.count.set(0);
      this.toasts.success('Morvo forgot what you marked');
    } catch (error) {
      this.toasts.error(`Failed to forget what you marked: ${error}`);
    }
  }
}
