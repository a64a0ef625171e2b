import { Component, input, output } from '@angular/core';
import { MOODS, MoodType } from './moods';

/** Seven mood buttons; pressing one selects it (there is no way to clear it here). */
@Component({
  selector: 'app-mood-picker',
  template: `
    <p class="caption">How are you feeling?</p>
    <div class="moods">
      @for (mood of moods; track mood.type) {
        <button
          type="button"
          class="mood"
          [class.selected]="selectedMood() === mood.type"
          [attr.aria-pressed]="selectedMood() === mood.type"
          [attr.aria-label]="mood.label"
          [title]="mood.label"
          (click)="moodSelected.emit(mood.type)"
        >
          <span class="emoji" aria-hidden="true">{{ mood.emoji }}</span>
          <span class="label">{{ mood.label }}</span>
        </button>
      }
    </div>
  `,
  styles: `
    .caption {
      margin: 0 0 0.75rem;
      font-weight: 600;
      font-size: 0.9375rem;
    }
    .moods {
      display: flex;
      flex-wrap: wrap;
      justify-content: center;
      gap: 0.5rem;
    }
    .mood {
      display: flex;
      flex-direction: column;
      align-items: center;
      gap: 0.25rem;
      width: 4.75rem;
      padding: 0.625rem 0.25rem;
      border: 1px solid var(--border);
      border-radius: 0.75rem;
      background: var(--muted);
      cursor: pointer;
      transition: transform 150ms, border-color 150ms, box-shadow 150ms;
    }
    .emoji {
      font-size: 1.75rem;
      line-height: 1;
      transition: transform 150ms;
    }
    .label {
      font-size: 0.75rem;
      color: var(--muted-foreground);
    }
    .mood:hover {
      border-color: var(--primary);
    }
    .mood:hover .emoji {
      transform: scale(1.1);
    }
    .mood.selected {
      border-color: var(--primary);
      box-shadow: 0 0 0 3px #ff4d6d40;
      transform: scale(1.02);
    }
    .mood.selected .label {
      color: var(--foreground);
    }
  `,
})
export class MoodPicker {
  readonly selectedMood = input<MoodType | null>(null);
  readonly moodSelected = output<MoodType>();
  protected readonly moods = MOODS;
}
