import { Component, inject, output, signal, viewChild } from '@angular/core';
import { BookOpen } from 'lucide-angular';
import { JournalEntryForm } from '../journal/journal-entry-form';
import { EntryInput, JournalService } from '../journal/journal-service';
import { saveFailureText } from '../journal/save-failure';
import { StepCard } from './step-card';

export const FIRST_ENTRY_NOTE = 'First entry from welcome setup!';

/** The first journal entry, written with the journal's own form. */
@Component({
  selector: 'app-journal-step',
  imports: [JournalEntryForm, StepCard],
  template: `
    <app-step-card
      title="Create Journal Entry"
      badge="Entry Created"
      [icon]="icons.BookOpen"
      [complete]="isComplete()"
      [disabled]="disabled()"
      [primary]="!disabled()"
    >
      @if (disabled()) {
        <p class="muted">Complete detection test first</p>
      } @else if (isComplete()) {
        <p class="success">Entry saved successfully!</p>
      } @else {
        <p class="muted">Track your mood and feelings to build healthy habits</p>
        <div class="form-box"><app-journal-entry-form (submitted)="save($event)" /></div>
        @if (saveError()) {
          <p class="save-error" role="alert">{{ saveError() }}</p>
        }
      }
    </app-step-card>
  `,
  styleUrls: ['./step-body.css'],
  styles: `
    .form-box {
      padding: 1rem;
      border-radius: 0.75rem;
      background: rgb(255 77 109 / 5%);
    }
    .save-error {
      color: var(--danger-fg);
      font-size: 0.75rem;
    }
  `,
})
export class JournalStep {
  private readonly journal = inject(JournalService);
  private readonly form = viewChild(JournalEntryForm);
  readonly completed = output<void>();
  protected readonly icons = { BookOpen };
  protected readonly disabled = signal(true);
  protected readonly isComplete = signal(false);
  protected readonly saveError = signal('');

  enable(): void {
    this.disabled.set(false);
  }

  protected async save(input: EntryInput): Promise<void> {
    this.saveError.set('');
    try {
      await this.journal.createEntry({
        ...input,
        date: new Date(),
        note: input.note ?? FIRST_ENTRY_NOTE,
      });
      this.form()?.onSaveSuccess();
      this.isComplete.set(true);
      this.completed.emit();
    } catch (error) {
      console.error('Failed to save journal entry:', error);
      this.saveError.set(saveFailureText('Failed to save entry. Please try again.', error));
      this.form()?.onSaveError();
    }
  }
}
