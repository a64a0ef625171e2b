import { Component, ElementRef, inject, signal, viewChild } from '@angular/core';
import { WeeklyDigestService } from '../detection-log/weekly-digest-service';
import { AlertDialogService } from '../core/alert-dialog-service';
import { ToastService } from '../core/toast-service';
import { ReportOutcome, WeeklyReportService } from './weekly-report-service';
import { weekRangeText } from './weekly-report';

/** Weeks offered, counting back from this one. */
const WEEKS_OFFERED = 12;
/** The last full week. */
const DEFAULT_OFFSET = -1;
const SAVE_FAILED = 'Failed to save the weekly report. Please try again.';

/** The toast that says where the report went. */
export function reportSavedText(outcome: ReportOutcome): string {
  if (!outcome.savedByBackend) return `Weekly report saved to ${outcome.path.includes('/') ? outcome.path : 'your downloads folder'}`;
  if (outcome.pdfError) return `Weekly report saved to ${outcome.path} (the PDF could not be made: ${outcome.pdfError})`;
  return `Weekly report saved to ${outcome.path}, with an HTML copy beside it`;
}

/** Chooses the week and whether notes go in, then saves the report. */
@Component({
  selector: 'app-weekly-report-dialog',
  template: `
    <dialog #dialog class="app-alert report-dialog" aria-labelledby="report-title" (close)="closed()">
      <h2 id="report-title">Weekly report</h2>
      <p class="app-alert-message">A document of one week to keep or share: totals, the last 8 weeks, the week by hour and your mood figures.</p>
      <label class="field">
        <span>Week</span>
        <select name="week" [disabled]="saving()" (change)="offset.set(+$any($event.target).value)">
          @for (week of weeks(); track week.offset) {
            <option [value]="week.offset" [selected]="week.offset === offset()">{{ week.label }}</option>
          }
        </select>
      </label>
      <label class="check">
        <input type="checkbox" name="notes" [checked]="includeNotes()" [disabled]="saving()" (change)="includeNotes.set($any($event.target).checked)" />
        <span>Include my journal notes</span>
      </label>
      <p class="hint">Leave this off if you will share the report: notes stay private unless you tick it.</p>
      <div class="app-alert-actions actions">
        <button type="button" class="secondary" (click)="dialog.close()" [disabled]="saving()">Cancel</button>
        <button type="button" class="app-alert-ok save" (click)="save()" [disabled]="saving()">
          {{ saving() ? 'Saving...' : 'Save report' }}
        </button>
      </div>
    </dialog>
  `,
  styles: `
    .report-dialog {
      width: min(30rem, calc(100vw - 2rem));
    }
    .field {
      display: flex;
      flex-direction: column;
      gap: 0.375rem;
      margin: 1rem 0 0.75rem;
      font-size: 0.875rem;
      font-weight: 500;
    }
    select {
      padding: 0.5rem;
      border: 1px solid var(--border);
      border-radius: 0.5rem;
      background: var(--background);
      color: var(--foreground);
      font: inherit;
      font-weight: 400;
    }
    .check input {
      accent-color: var(--primary);
    }
    .check {
      display: flex;
      align-items: center;
      gap: 0.5rem;
      font-size: 0.875rem;
    }
    .hint {
      margin: 0.25rem 0 0 1.5rem;
      font-size: 0.75rem;
      color: var(--muted-foreground);
    }
    .actions {
      gap: 0.5rem;
    }
    .secondary {
      padding: 0.5rem 1rem;
      border: 1px solid var(--border);
      border-radius: calc(var(--radius) - 0.25rem);
      background: transparent;
      color: inherit;
      font: inherit;
      cursor: pointer;
    }
    button:disabled {
      cursor: default;
      opacity: 0.7;
    }
  `,
})
export class WeeklyReportDialog {
  private readonly reports = inject(WeeklyReportService);
  private readonly digests = inject(WeeklyDigestService);
  private readonly toasts = inject(ToastService);
  private readonly dialogs = inject(AlertDialogService);
  private readonly dialog = viewChild.required<ElementRef<HTMLDialogElement>>('dialog');

  protected readonly offset = signal(DEFAULT_OFFSET);
  protected readonly includeNotes = signal(false);
  protected readonly saving = signal(false);
  protected readonly weeks = signal<{ offset: number; label: string }[]>([]);

  open(): void {
    const now = new Date();
    this.weeks.set(
      Array.from({ length: WEEKS_OFFERED }, (_, i) => {
        const { start, end } = this.digests.getWeekRangeWithOffset(-i, now);
        const which = i === 0 ? ' (this week)' : i === 1 ? ' (last week)' : '';
        return { offset: -i, label: weekRangeText(start, end) + which };
      }),
    );
    // Each time: the last full week, notes left out.
    this.offset.set(DEFAULT_OFFSET);
    this.includeNotes.set(false);
    this.dialog().nativeElement.showModal();
  }

  protected closed(): void {
    this.saving.set(false);
  }

  protected async save(): Promise<void> {
    if (this.saving()) return;
    this.saving.set(true);
    try {
      const outcome = await this.reports.save(this.offset(), this.includeNotes());
      this.dialog().nativeElement.close();
      this.toasts.show(reportSavedText(outcome), outcome.pdfError ? 'warning' : 'success', 6e3);
    } catch (error) {
      console.error('Error saving the weekly report:', error);
      this.dialog().nativeElement.close();
      await this.dialogs.alert(SAVE_FAILED);
    } finally {
      this.saving.set(false);
    }
  }
}
