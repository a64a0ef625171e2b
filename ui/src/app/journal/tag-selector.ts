import { Component, effect, input, output, untracked } from '@angular/core';
import { Check, LucideAngularModule } from 'lucide-angular';

/** Feeling words as toggle pills; the selection keeps the order of selecting. */
@Component({
  selector: 'app-tag-selector',
  imports: [LucideAngularModule],
  template: `
    <p class="caption">What's the context?</p>
    @if (availableTags().length) {
      <div class="tags">
        @for (tag of availableTags(); track tag) {
          <button
            type="button"
            class="tag"
            [class.selected]="selectedTags().includes(tag)"
            [attr.aria-pressed]="selectedTags().includes(tag)"
            (click)="toggle(tag)"
          >
            {{ tag }}
          </button>
        }
      </div>
    }
    @if (selectedTags().length) {
      <p class="count">
        <lucide-icon [img]="Check" [size]="14" class="check" />
        {{ selectedTags().length }}{{ selectedTags().length === 1 ? ' tag' : ' tags' }} selected
      </p>
    }
  `,
  styles: `
    .caption {
      margin: 0 0 0.625rem;
      font-weight: 600;
      font-size: 0.9375rem;
    }
    .tags {
      display: flex;
      flex-wrap: wrap;
      gap: 0.5rem;
    }
    .tag {
      padding: 0.375rem 0.875rem;
      border: none;
      border-radius: 999px;
      background: var(--muted);
      font-size: 0.8125rem;
      cursor: pointer;
      transition: transform 120ms, background-color 120ms;
    }
    .tag:hover {
      transform: scale(1.05);
    }
    .tag:active {
      transform: scale(0.95);
    }
    .tag.selected {
      background: var(--primary);
      color: var(--primary-foreground);
      box-shadow: 0 1px 2px rgba(0, 0, 0, 0.15);
    }
    .count {
      display: flex;
      align-items: center;
      gap: 0.375rem;
      margin: 0.625rem 0 0;
      font-size: 0.8125rem;
      color: var(--muted-foreground);
      animation: fade-in 0.3s ease-out;
    }
    .check {
      color: var(--primary);
    }
  `,
})
export class TagSelector {
  readonly availableTags = input<readonly string[]>([]);
  readonly selectedTags = input<readonly string[]>([]);
  readonly tagsChanged = output<string[]>();
  protected readonly Check = Check;

  constructor() {
    // A selection may hold words the current mood does not offer: drop them.
    effect(() => {
      const available = this.availableTags();
      const selected = untracked(this.selectedTags);
      const kept = selected.filter((tag) => available.includes(tag));
      if (kept.length !== selected.length) this.tagsChanged.emit(kept);
    });
  }

  protected toggle(tag: string): void {
    const selected = this.selectedTags();
    this.tagsChanged.emit(selected.includes(tag) ? selected.filter((t) => t !== tag) : [...selected, tag]);
  }
}
