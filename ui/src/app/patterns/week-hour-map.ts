import { Component, computed, inject, input } from '@angular/core';
import { getHourHeatColor } from '../detection-log/heat-colors';
import { ArrowKeys } from '../layout/arrow-keys';
import { ThemeService } from '../core/theme-service';
import { WEEKDAYS, cellText, gridHighest } from './week-hour-grid';

const LABELLED_HOURS = new Set([0, 6, 12, 18, 23]);

/**
 * Detections by weekday and hour as a grid of coloured cells: the count
 * shows on hover, and a screen reader reads it as a table whose cells say
 * their day, hour and count; the arrow keys walk the cells.
 */
@Component({
  selector: 'app-week-hour-map',
  imports: [ArrowKeys],
  template: `
    <div class="map" role="table" [attr.aria-label]="caption()" appArrowKeys="[role=cell]" [columns]="24">
      <div class="row" role="row">
        <span class="corner" role="columnheader"><span class="sr-only">Day</span></span>
        @for (hour of hours; track hour.value) {
          <span class="hour-label" role="columnheader" [attr.aria-label]="hour.value + ':00'">{{ hour.shown ? hour.value : '' }}</span>
        }
      </div>
      @for (row of rows(); track row.day) {
        <div class="row" role="row">
          <span class="day-label" role="rowheader" [attr.aria-label]="row.name">{{ row.short }}</span>
          @for (cell of row.cells; track $index) {
            <span class="cell" role="cell" [style.background]="cell.color" [title]="cell.text" [attr.aria-label]="cell.text" [attr.data-count]="cell.count"></span>
          }
        </div>
      }
    </div>
    <div class="legend" aria-hidden="true">
      @for (swatch of legend(); track swatch.label) {
        <span class="swatch"><span class="chip" [style.background]="swatch.color"></span>{{ swatch.label }}</span>
      }
    </div>
  `,
  styles: `
    :host {
      display: block;
      overflow-x: auto;
    }
    .map {
      min-width: 36rem;
      display: flex;
      flex-direction: column;
      gap: 2px;
      font-size: 0.6875rem;
      color: var(--muted-foreground);
    }
    .row {
      display: grid;
      grid-template-columns: 2.5rem repeat(24, minmax(0, 1fr));
      gap: 2px;
    }
    .day-label {
      font-weight: 500;
    }
    .hour-label {
      white-space: nowrap;
    }
    .cell {
      height: 1.5rem;
      border-radius: 3px;
    }
    .cell:focus-visible {
      outline: 2px solid var(--ring);
      outline-offset: 1px;
    }
    .legend {
      display: flex;
      flex-wrap: wrap;
      gap: 1rem;
      margin-top: 0.75rem;
      font-size: 0.75rem;
      color: var(--muted-foreground);
    }
    .swatch {
      display: inline-flex;
      align-items: center;
      gap: 0.375rem;
    }
    .chip {
      width: 0.875rem;
      height: 0.875rem;
      border-radius: 3px;
    }
    .cell:hover {
      outline: 2px solid var(--foreground);
      outline-offset: -1px;
    }
  `,
})
export class WeekHourMap {
  private readonly theme = inject(ThemeService);

  /** 7 rows (Monday first) of 24 counts. */
  readonly grid = input.required<number[][]>();
  /** What the map covers, for the caption: "Detections by weekday and hour, last 7 days". */
  readonly caption = input('Detections by weekday and hour');

  protected readonly hours = Array.from({ length: 24 }, (_, value) => ({ value, shown: LABELLED_HOURS.has(value) }));

  /** The scale's steps in the theme's colours: a share of the busiest hour. */
  protected readonly legend = computed(() => {
    const dark = this.theme.effectiveTheme() === 'dark';
    return [
      { label: 'None', share: 0 },
      { label: 'Low', share: 25 },
      { label: 'Medium', share: 50 },
      { label: 'High', share: 100 },
    ].map(({ label, share }) => ({ label, color: getHourHeatColor(share, 100, dark) }));
  });

  protected readonly rows = computed(() => {
    const grid = this.grid();
    const highest = gridHighest(grid);
    const dark = this.theme.effectiveTheme() === 'dark';
    return grid.map((counts, day) => ({
      day,
      name: WEEKDAYS[day],
      short: WEEKDAYS[day].slice(0, 3),
      cells: counts.map((count, hour) => ({
        hour,
        count,
        color: getHourHeatColor(count, highest, dark),
        text: cellText(day, hour, count),
      })),
    }));
  });
}
