import { Component, ElementRef, HostListener, computed, input, model, output, signal, viewChild } from '@angular/core';
import { Check, ChevronDown, LucideAngularModule } from 'lucide-angular';

export interface DropdownOption {
  value: string;
  label: string;
}

@Component({
  selector: 'app-dropdown',
  imports: [LucideAngularModule],
  template: `
    <div class="dropdown" data-dropdown>
      @if (label()) {
        <label class="dropdown-label">{{ label() }}</label>
      }
      <button #button type="button" class="dropdown-button" [attr.aria-expanded]="open()" (click)="toggle()">
        <span>{{ selectedLabel() }}</span>
        <lucide-icon [img]="ChevronDown" [size]="16" class="chevron" [class.open]="open()" />
      </button>
      @if (open()) {
        <ul
          class="dropdown-list"
          role="listbox"
          [style.top.px]="position().top"
          [style.left.px]="position().left"
          [style.width.px]="position().width"
        >
          @for (option of options(); track option.value) {
            <li
              role="option"
              [attr.aria-selected]="option.value === selectedValue()"
              [class.selected]="option.value === selectedValue()"
              (click)="choose(option.value)"
            >
              <span>{{ option.label }}</span>
              @if (option.value === selectedValue()) {
                <lucide-icon [img]="Check" [size]="16" />
              }
            </li>
          }
        </ul>
      }
      @if (helperText()) {
        <p class="dropdown-helper">{{ helperText() }}</p>
      }
    </div>
  `,
  styles: `
    .dropdown-label {
      display: block;
      margin-bottom: 0.375rem;
      font-size: 0.875rem;
      font-weight: 500;
    }
    .dropdown-button {
      width: 100%;
      display: flex;
      align-items: center;
      justify-content: space-between;
      gap: 0.5rem;
      padding: 0.625rem 0.875rem;
      background: var(--background);
      border: 1px solid var(--input);
      border-radius: var(--radius);
      cursor: pointer;
      text-align: left;
    }
    .dropdown-button:focus-visible {
      outline: 2px solid var(--ring);
      outline-offset: 2px;
    }
    .chevron {
      transition: transform 150ms;
      color: var(--muted-foreground);
    }
    .chevron.open {
      transform: rotate(180deg);
    }
    .dropdown-list {
      position: fixed;
      z-index: 1000;
      margin: 0;
      padding: 0.25rem;
      list-style: none;
      background: var(--popover);
      color: var(--popover-foreground);
      border: 1px solid var(--border);
      border-radius: var(--radius);
      box-shadow: 0 10px 25px rgba(0, 0, 0, 0.15);
      max-height: 18rem;
      overflow-y: auto;
    }
    li {
      display: flex;
      align-items: center;
      justify-content: space-between;
      padding: 0.5rem 0.625rem;
      border-radius: calc(var(--radius) - 0.25rem);
      cursor: pointer;
      font-size: 0.875rem;
    }
    li:hover {
      background: var(--muted);
    }
    li.selected {
      color: var(--primary);
      font-weight: 600;
    }
    .dropdown-helper {
      margin: 0.375rem 0 0;
      font-size: 0.75rem;
      color: var(--muted-foreground);
    }
  `,
})
export class Dropdown {
  protected readonly ChevronDown = ChevronDown;
  protected readonly Check = Check;

  readonly label = input('');
  readonly options = input<DropdownOption[]>([]);
  readonly selectedValue = model('');
  readonly helperText = input('');
  readonly selectionChange = output<string>();

  protected readonly open = signal(false);
  protected readonly position = signal({ top: 0, left: 0, width: 0 });
  protected readonly selectedLabel = computed(
    () => this.options().find((o) => o.value === this.selectedValue())?.label ?? 'Select an option',
  );
  private readonly button = viewChild.required<ElementRef<HTMLButtonElement>>('button');

  protected toggle(): void {
    if (!this.open()) {
      const box = this.button().nativeElement.getBoundingClientRect();
      this.position.set({ top: box.bottom + 4, left: box.left, width: box.width });
    }
    this.open.update((o) => !o);
  }

  protected choose(value: string): void {
    this.selectedValue.set(value);
    this.open.set(false);
    this.selectionChange.emit(value);
  }

  @HostListener('document:click', ['$event'])
  protected onDocumentClick(event: MouseEvent): void {
    const target = event.target as Element | null;
    if (!target?.closest?.('[data-dropdown]')) this.open.set(false);
  }
}
