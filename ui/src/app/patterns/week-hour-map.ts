import { Component, computed, inject, input } from '@angular/core';
import { getHourHeatColor } from '../analytics/heat-colors';
import { ThemeService } from '../core/theme-service';
import { WEEKDAYS, cellText, gridHighest } from './week-hour-grid';

const LABELLED_HOURS = new Set([0, 6, 12, 18, 23]);

/**
 * Detections by weekday and hour as a table of coloured cells: the count
 * shows on hover, and a screen reader reads it as the table it is.
 */
@Component({
  selector: 'app-week-hour-map',
  template: `
    <table class="map">
      <caption class="sr-only">{{ caption() }}</caption>
      <thead>
        <tr>
          <td></td>
          @for (hour of hours; track hour.value) {
            <th scope="col" class="hour-label">
              @if (hour.shown) { <span aria-hidden="true">{{ hour.value }}</span> }
              <span class="sr-only">{{ hour.value }}:00</span>
            </th>
          }
        </tr>
      </thead>
      <tbody>
        @for (row of rows(); track row.day) {
          <tr>
            <th scope="row" class="day-label"><span aria-hidden="true">{{ row.short }}</span><span class="sr-only">{{ row.name }}</span></th>
            @for (cell of row.cells; track cell.hour) {
              <td class="cell" [style.background]="cell.color" [title]="cell.text" [attr.data-count]="cell.count">
                <span class="sr-only">{{ cell.count }}</span>
              </td>
            }
          </tr>
        }
      </tbody>
    </table>
  `,
  styles: `
    :host {
      display: block;
      overflow-x: auto;
    }
    .map {
      width: 100%;
      min-width: 36rem;
      border-collapse: separate;
      border-spacing: 2px;
      table-layout: fixed;
      font-size: 0.6875rem;
      color: var(--muted-foreground);
    }
    .map td:first-child,
    .day-label {
      width: 2.5rem;
    }
    .hour-label {
      font-weight: 400;
      text-align: left;
      white-space: nowrap;
    }
    .day-label {
      font-weight: 500;
      text-align: left;
    }
    .cell {
      height: 1.25rem;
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
