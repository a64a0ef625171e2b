import { CdkTrapFocus } from '@angular/cdk/a11y';
import { Component, Injector, OnInit, computed, inject, input, output, signal } from '@angular/core';
import { AlertDialogService } from '../core/alert-dialog-service';
import { focusAfterRender } from '../core/focus';
import { LucideAngularModule, Pencil, X } from 'lucide-angular';
import { JournalEntry, JournalService } from './journal-service';
import { longDate, timeOfDay } from './journal-dates';
import { MoodPicker } from './mood-picker';
import { MoodType, feelingsFor, getMoodEmoji, getMoodLabel } from './moods';
import { NoteField } from './note-field';
import { saveFailureText } from './save-failure';
import { showSavedBanner } from './saved-banner';
import { TagSelector } from './tag-selector';

const BANNER = { from: 'top', showMs: 2000, leaveMs: 0 } as const;

/** One reflection in a modal dialog: read it, edit it, delete it. */
@Component({
  selector: 'app-reflection-detail-modal',
  imports: [CdkTrapFocus, LucideAngularModule, MoodPicker, NoteField, TagSelector],
  templateUrl: './reflection-detail-modal.html',
  styleUrl: './reflection-detail-modal.css',
})
export class ReflectionDetailModal implements OnInit {
  private readonly journal = inject(JournalService);
  private readonly dialogs = inject(AlertDialogService);
  private readonly injector = inject(Injector);

  readonly entry = input.required<JournalEntry>();
  readonly close = output<void>();
  readonly entryUpdated = output<JournalEntry>();
  readonly entryDeleted = output<string>();

  protected readonly icons = { Pencil, X };
  /** The entry as shown: the input, then what the last save stored. */
  protected readonly shown = signal<JournalEntry | null>(null);
  protected readonly isEditMode = signal(false);
  protected readonly isSaving = signal(false);
  protected readonly isDeleting = signal(false);
  protected readonly showDeleteConfirm = signal(false);
  protected readonly editMood = signal<MoodType | null>(null);
  protected readonly editTags = signal<string[]>([]);
  protected readonly editNote = signal('');

  protected readonly current = computed(() => this.shown() ?? this.entry());
  protected readonly emoji = computed(() => getMoodEmoji(this.current().mood));
  protected readonly moodLabel = computed(() => getMoodLabel(this.current().mood));
  protected readonly when = computed(() => `${longDate(this.current().date)} at ${timeOfDay(this.current().date)}`);
  protected readonly created = computed(() => longDate(this.current().createdAt));
  protected readonly edited = computed(() => {
    const { createdAt, updatedAt } = this.current();
    return updatedAt && updatedAt.getTime() !== createdAt?.getTime() ? longDate(updatedAt) : null;
  });
  protected readonly editFeelings = computed(() => feelingsFor(this.editMood()));

  ngOnInit(): void {
    this.resetEdits();
  }

  protected onBackdropClick(event: MouseEvent): void {
    if (event.target === event.currentTarget) this.close.emit();
  }

  protected startEdit(): void {
    this.isEditMode.set(true);
    focusAfterRender(this.injector, 'app-reflection-detail-modal app-mood-picker button[aria-pressed="true"]',
      'app-reflection-detail-modal app-mood-picker button');
  }

  protected cancelEdit(): void {
    this.resetEdits();
    this.isEditMode.set(false);
    focusAfterRender(this.injector, 'app-reflection-detail-modal [aria-label="Edit reflection"]');
  }

  /** The question takes the focus on its safe answer; Escape or Cancel give it back. */
  protected askDelete(): void {
    this.showDeleteConfirm.set(true);
    focusAfterRender(this.injector, 'app-reflection-detail-modal .confirm .secondary');
  }

  protected cancelDelete(event?: Event): void {
    if (event) {
      event.preventDefault();
      event.stopPropagation(); // Escape leaves the question, not the dialog
    }
    this.showDeleteConfirm.set(false);
    focusAfterRender(this.injector, 'app-reflection-detail-modal .ask-delete');
  }

  protected chooseMood(mood: MoodType): void {
    this.editMood.set(mood);
    this.editTags.set([]);
  }

  protected async saveChanges(): Promise<void> {
    const mood = this.editMood();
    if (!mood || this.isSaving()) return;
    this.isSaving.set(true);
    const note = this.editNote().trim();
    try {
      const updated = await this.journal.updateEntry(this.current().id, {
        mood,
        tags: [...this.editTags()],
        note: note || undefined,
      });
      this.shown.set(updated);
      this.resetEdits();
      showSavedBanner('✓ Changes saved!', BANNER);
      this.isEditMode.set(false);
      this.entryUpdated.emit(updated);
      focusAfterRender(this.injector, 'app-reflection-detail-modal [aria-label="Edit reflection"]');
    } catch (error) {
      console.error('Error updating entry:', error);
      await this.dialogs.alert(saveFailureText('Failed to save changes. Please try again.', error));
    } finally {
      this.isSaving.set(false);
    }
  }

  protected async confirmDelete(): Promise<void> {
    if (this.isDeleting()) return;
    this.isDeleting.set(true);
    const id = this.current().id;
    try {
      await this.journal.deleteEntry(id);
      showSavedBanner('✓ Entry deleted', BANNER);
      this.entryDeleted.emit(id);
      this.close.emit();
    } catch (error) {
      console.error('Error deleting entry:', error);
      await this.dialogs.alert(saveFailureText('Failed to delete entry. Please try again.', error));
    } finally {
      this.isDeleting.set(false);
      this.showDeleteConfirm.set(false);
      focusAfterRender(this.injector, 'app-reflection-detail-modal .ask-delete');
    }
  }

  private resetEdits(): void {
    const entry = this.current();
    this.editMood.set(entry.mood);
    this.editTags.set([...entry.tags]);
    this.editNote.set(entry.note ?? '');
  }
}
