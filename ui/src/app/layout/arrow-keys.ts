import { AfterViewInit, Directive, ElementRef, OnDestroy, inject, input } from '@angular/core';

/**
 * One tab stop for a grid of cells (a roving tabindex): Tab reaches the grid
 * once, the arrow keys move between its cells (Up and Down by a row of
 * `columns`), Home and End to the row's ends. Each cell is named by its own
 * label, so a screen reader reads its figure as the focus lands on it.
 */
@Directive({
  selector: '[appArrowKeys]',
  host: { '(keydown)': 'onKeydown($event)', '(focusin)': 'onFocusIn($event)' },
})
export class ArrowKeys implements AfterViewInit, OnDestroy {
  /** The cells, in reading order. */
  readonly appArrowKeys = input.required<string>();
  /** Cells in a row; one row when not given. */
  readonly columns = input(0);
  private readonly host = inject<ElementRef<HTMLElement>>(ElementRef);
  private active = 0;

  // Cells come and go with the data: as they do (and only then), exactly one
  // of them is made the tab stop again.
  private readonly changes = new MutationObserver(() => this.settle());

  ngAfterViewInit(): void {
    this.settle();
    this.changes.observe(this.host.nativeElement, { childList: true, subtree: true });
  }

  ngOnDestroy(): void {
    this.changes.disconnect();
  }

  private settle(): void {
    const cells = this.cells();
    if (this.active >= cells.length) this.active = 0;
    cells.forEach((cell, i) => cell.setAttribute('tabindex', i === this.active ? '0' : '-1'));
  }

  protected onFocusIn(event: FocusEvent): void {
    const at = this.cells().indexOf(event.target as HTMLElement);
    if (at >= 0) this.moveTo(at, false);
  }

  protected onKeydown(event: KeyboardEvent): void {
    const cells = this.cells();
    if (!cells.length) return;
    const row = this.columns() || cells.length;
    const start = this.active - (this.active % row);
    const next: Record<string, number> = {
      ArrowRight: this.active + 1,
      ArrowLeft: this.active - 1,
      ArrowDown: this.active + row,
      ArrowUp: this.active - row,
      Home: start,
      End: Math.min(start + row, cells.length) - 1,
    };
    const target = next[event.key];
    if (target === undefined) return;
    event.preventDefault();
    if (target >= 0 && target < cells.length) this.moveTo(target, true);
  }

  private moveTo(index: number, focus: boolean): void {
    const cells = this.cells();
    cells[this.active]?.setAttribute('tabindex', '-1');
    this.active = index;
    cells[index].setAttribute('tabindex', '0');
    if (focus) cells[index].focus();
  }

  private cells(): HTMLElement[] {
    return [...this.host.nativeElement.querySelectorAll<HTMLElement>(this.appArrowKeys())];
  }
}
