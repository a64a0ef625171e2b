import { CdkListbox, CdkOption, ListboxValueChangeEvent } from '@angular/cdk/listbox';
import {
  Component,
  ElementRef,
  HostListener,
  afterNextRender,
  computed,
  inject,
  Injector,
  input,
  model,
  output,
  signal,
  viewChild,
} from '@angular/core';
import { Check, ChevronDown, LucideAngularModule } from 'lucide-angular';

export interface DropdownOption {
  value: string;
  label: string;
}

let nextId = 0;

/**
 * A button that opens a list of choices (the listbox pattern): arrows, Home
 * and End move, typing a letter jumps, Enter or Space chooses, Escape closes
 * and returns focus to the button, which the label names.
 */
@Component({
  selector: 'app-dropdown',
  imports: [LucideAngularModule, CdkListbox, CdkOption],
  template: `
    <div class="dropdown" data-dropdown>
      @if (label()) {
        <label class="dropdown-label" [id]="id + '-label'" [for]="id + '-button'">{{ label() }}</label>
      }
      <button
        #button
        type="button"
        class="dropdown-button"
        [id]="id + '-button'"
        aria-haspopup="listbox"
        [attr.aria-expanded]="open()"
        [attr.aria-labelledby]="label() ? id + '-label ' + id + '-value' : null"
        (click)="toggle()"
        (keydown.arrowdown)="openFromKeyboard($event)"
        (keydown.arrowup)="openFromKeyboard($event)"
      >
        <span [id]="id + '-value'">{{ selectedLabel() }}</span>
        <lucide-icon [img]="ChevronDown" [size]="16" class="chevron" [class.open]="open()" aria-hidden="true" />
      </button>
      @if (open()) {
        <ul
          #list="cdkListbox"
          cdkListbox
          class="dropdown-list"
          [attr.aria-labelledby]="label() ? id + '-label' : null"
          [cdkListboxValue]="listValue()"
          (cdkListboxValueChange)="picked($event)"
          (keydown.escape)="closeToButton($event)"
          (keydown.tab)="open.set(false)"
          [style.top.px]="position().top"
          [style.left.px]="position().left"
          [style.width.px]="position().width"
        >
          @for (option of options(); track option.value) {
            <li [cdkOption]="option.value" [class.selected]="option.value === selectedValue()">
              <span>{{ option.label }}</span>
              @if (option.value === selectedValue()) {
                <lucide-icon [img]="Check" [size]="16" aria-hidden="true" />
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
    li:hover,
    li.cdk-option-active {
      background: var(--muted);
    }
    .dropdown-list:focus-visible {
      outline: 2px solid var(--ring);
      outline-offset: 2px;
    }
    li:focus-visible {
      outline: 2px solid var(--ring);
      outline-offset: -2px;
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
  protected readonly id = `dropdown-${nextId++}`;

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
  /** The listbox refuses a value none of its options has (a camera that went away). */
  protected readonly listValue = computed(() =>
    this.options().some((o) => o.value === this.selectedValue()) ? [this.selectedValue()] : [],
  );
  private readonly button = viewChild.required<ElementRef<HTMLButtonElement>>('button');
  private readonly list = viewChild<CdkListbox<string>>('list');
  private readonly injector = inject(Injector);

  protected toggle(): void {
    if (this.open()) this.open.set(false);
    else this.show();
  }

  protected openFromKeyboard(event: Event): void {
    event.preventDefault();
    if (!this.open()) this.show();
  }

  /** A choice by click, Enter or Space; choosing the chosen one again keeps it. */
  protected picked(event: ListboxValueChangeEvent<string>): void {
    const value = event.option?.value ?? event.value[0];
    if (value === undefined) return;
    if (value !== this.selectedValue()) {
      this.selectedValue.set(value);
      this.selectionChange.emit(value);
    }
    this.closeToButton();
  }

  protected closeToButton(event?: Event): void {
    event?.preventDefault();
    this.open.set(false);
    this.button().nativeElement.focus();
  }

  private show(): void {
    const box = this.button().nativeElement.getBoundingClientRect();
    this.position.set({ top: box.bottom + 4, left: box.left, width: box.width });
    this.open.set(true);
    // The list takes focus on its chosen option (or the first) once drawn.
    afterNextRender(() => this.list()?.focus(), { injector: this.injector });
  }

  @HostListener('document:click', ['$event'])
  protected onDocumentClick(event: MouseEvent): void {
    const target = event.target as Element | null;
    if (!target?.closest?.('[data-dropdown]')) this.open.set(false);
  }
}
