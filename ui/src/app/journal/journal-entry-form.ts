import { Component, computed, signal, output } from '@angular/core';
import { Check, LucideAngularModule } from 'lucide-angular';
import confetti from 'canvas-confetti';
import { EntryInput } from './journal-service';
import { MoodPicker } from './mood-picker';
import { MoodType, feelingsFor } from './moods';
import { NoteField } from './note-field';
import { showSavedBanner } from './saved-banner';
import { TagSelector } from './tag-selector';

const BANNER_SHOW_MS = 2500;
const BANNER_LEAVE_MS = 200;

/** Writes a new reflection; its host saves it and reports back. */
@Component({
  selector: 'app-journal-entry-form',
  imports: [LucideAngularModule, MoodPicker, NoteField, TagSelector],
  template: `
    <form class="entry-form" (submit)="$event.preventDefault(); submit()">
      <app-mood-picker [selectedMood]="mood()" (moodSelected)="chooseMood($event)" />
      @if (mood()) {
        <app-tag-selector [availableTags]="availableTags()" [selectedTags]="tags()" (tagsChanged)="tags.set($event)" />
      }
      <app-note-field fieldId="entry-note" label="Add a quick note..." [(value)]="note" />
      <button type="submit" class="save button-primary" [disabled]="!canSave()">
        @if (isSaving()) {
          <span class="ring spin" aria-hidden="true"></span> Saving...
        } @else {
          <lucide-icon [img]="Check" [size]="18" /> Save Reflection
        }
      </button>
    </form>
  `,
  styles: `
    .entry-form {
      display: flex;
      flex-direction: column;
      gap: 1.25rem;
    }
  `,
})
export class JournalEntryForm {
  readonly submitted = output<EntryInput>();
  protected readonly Check = Check;

  protected readonly mood = signal<MoodType | null>(null);
  protected readonly tags = signal<string[]>([]);
  protected readonly note = signal('');
  protected readonly isSaving = signal(false);
  protected readonly availableTags = computed(() => feelingsFor(this.mood()));
  protected readonly canSave = computed(() => !!this.mood() && !this.isSaving());

  protected chooseMood(mood: MoodType): void {
    this.mood.set(mood);
    this.tags.set([]);
  }

  protected submit(): void {
    const mood = this.mood();
    if (!mood || this.isSaving()) return;
    this.isSaving.set(true);
    const note = this.note().trim();
    this.submitted.emit({ mood, tags: [...this.tags()], ...(note ? { note } : {}) });
  }

  onSaveSuccess(): void {
    this.celebrate();
    this.mood.set(null);
    this.tags.set([]);
    this.note.set('');
    this.isSaving.set(false);
  }

  onSaveError(): void {
    this.isSaving.set(false);
  }

  private celebrate(): void {
    void confetti({
      particleCount: 30,
      spread: 50,
      origin: { x: 0.5, y: 0.6 },
      colors: ['#f48ca6', '#93c5fd', '#a7f3d0'],
      ticks: 80,
      gravity: 1,
      scalar: 0.7,
      startVelocity: 20,
    });
    showSavedBanner('Reflection saved ✨', { from: 'right', showMs: BANNER_SHOW_MS, leaveMs: BANNER_LEAVE_MS }, true);
  }
}
