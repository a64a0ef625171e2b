import { Component, computed, input, output } from '@angular/core';
import { ChevronRight, LucideAngularModule } from 'lucide-angular';
import { JournalEntry } from './journal-service';
import { shortDate, timeOfDay } from './journal-dates';
import { getMoodEmoji } from './moods';

const PREVIEW_LENGTH = 80;

/** The note as a row shows it: whole up to 80 characters, else cut with "...". */
export function notePreview(note: string): string {
  return note.length <= PREVIEW_LENGTH ? note : note.slice(0, PREVIEW_LENGTH) + '...';
}

/** One past reflection in the list; opens it when activated. */
@Component({
  selector: 'app-reflection-item',
  imports: [LucideAngularModule],
  host: {
    role: 'button',
    tabindex: '0',
    '(click)': 'itemClicked.emit(entry())',
    '(keydown.enter)': 'itemClicked.emit(entry())',
    '(keydown.space)': '$event.preventDefault(); itemClicked.emit(entry())',
  },
  template: `
    <span class="emoji" aria-hidden="true">{{ emoji() }}</span>
    <div class="body">
      <span class="sr-only">View reflection:</span>
      <p class="when">
        <span class="date">{{ date() }}</span> <span class="time">{{ time() }}</span>
      </p>
      @if (entry().tags.length) {
        <div class="tags">
          @for (tag of entry().tags; track $index) {
            <span class="feeling-tag">{{ tag }}</span>
          }
        </div>
      }
      @if (entry().note) {
        <p class="note">{{ preview() }}</p>
      }
    </div>
    <lucide-icon [img]="ChevronRight" [size]="18" class="chevron" />
  `,
  styles: `
    :host {
      display: flex;
      align-items: flex-start;
      gap: 0.875rem;
      padding: 0.875rem 1rem;
      border: 1px solid var(--border);
      border-radius: 0.75rem;
      background: var(--background);
      cursor: pointer;
      transition: border-color 150ms;
    }
    :host:hover,
    :host:focus-visible {
      border-color: var(--primary);
      outline: none;
    }
    .emoji {
      font-size: 1.75rem;
      line-height: 1;
      transition: transform 150ms;
    }
    :host:hover .emoji {
      transform: scale(1.08);
    }
    .body {
      flex: 1;
      min-width: 0;
    }
    p {
      margin: 0;
    }
    .date {
      font-weight: 600;
      font-size: 0.875rem;
    }
    .time {
      margin-left: 0.375rem;
      font-size: 0.75rem;
      color: var(--muted-foreground);
    }
    .tags {
      display: flex;
      flex-wrap: wrap;
      gap: 0.375rem;
      margin-top: 0.375rem;
    }
    .feeling-tag {
      padding: 0.125rem 0.5rem;
      font-size: 0.6875rem;
    }
    .note {
      margin-top: 0.375rem;
      font-size: 0.8125rem;
      color: var(--muted-foreground);
      display: -webkit-box;
      -webkit-line-clamp: 2;
      -webkit-box-orient: vertical;
      overflow: hidden;
      overflow-wrap: anywhere;
    }
    .chevron {
      align-self: center;
      color: var(--muted-foreground);
      opacity: 0;
      transition: opacity 150ms;
    }
    :host:hover .chevron {
      opacity: 1;
    }
  `,
})
export class ReflectionItem {
  readonly entry = input.required<JournalEntry>();
  readonly itemClicked = output<JournalEntry>();
  protected readonly ChevronRight = ChevronRight;
  protected readonly emoji = computed(() => getMoodEmoji(this.entry().mood));
  protected readonly date = computed(() => shortDate(this.entry().date));
  protected readonly time = computed(() => timeOfDay(this.entry().date));
  protected readonly preview = computed(() => notePreview(this.entry().note ?? ''));
}
