import {
  Component, ElementRef, OnDestroy, afterNextRender, computed, effect, inject, input, signal, viewChild,
} from '@angular/core';
import {
  Chart,
  Filler,
  LineController,
  LineElement,
  LinearScale,
  PointElement,
  TimeScale,
  Tooltip,
  TooltipItem,
} from 'chart.js';
import 'chartjs-adapter-date-fns';
import { ThemeService } from '../core/theme-service';
import { chartThemeColors } from '../layout/chart-theme';
import { Period } from '../detection-log/detection-log';

Chart.register(LineController, LineElement, PointElement, LinearScale, TimeScale, Filler, Tooltip);

export interface OccurrencePoint {
  x: Date;
  y: number;
}

const highestCount = (points: OccurrencePoint[]) => points.reduce((m, p) => Math.max(m, p.y), 0);

const LINE = 'rgb(255, 77, 109)';
const AREA = 'rgba(255, 77, 109, 0.15)';

const STEPS = [1, 2, 5];
const MAX_TICKS = 10;

/**
 * The count axis for the highest count: room above the highest point, at
 * most ten whole-number ticks, and a tick at the top. An empty chart keeps
 * an axis from 0 to 1.
 */
export function countAxis(highest: number): { max: number; stepSize: number } {
  if (!(highest > 0)) return { max: 1, stepSize: 1 };
  const top = highest + Math.max(1, Math.ceil(highest * 0.1));
  let stepSize = 1;
  for (let scale = 1; Math.ceil(top / stepSize) > MAX_TICKS; scale *= 10) {
    stepSize = STEPS.map((s) => s * scale).find((s) => Math.ceil(top / s) <= MAX_TICKS) ?? 10 * scale;
  }
  return { max: Math.ceil(top / stepSize) * stepSize, stepSize };
}

/** Tooltip title of a bucket: its hour for the daily period, else its day. */
export function occurrenceTooltipTitle(moment: Date, period: Period): string {
  return period === 'daily'
    ? moment
        .toLocaleString('en-US', { month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit' })
        .replace(/\u202f/g, ' ')
    : moment.toLocaleDateString('en-US', { month: 'short', day: 'numeric', year: 'numeric' });
}

/** The dashboard's line of occurrences over time. */
@Component({
  selector: 'app-occurrences-chart',
  // The canvas's fallback content names the axis ticks for assistive technology.
  template: `<canvas #canvas aria-label="Occurrences over time" role="img">
      @for (tick of tickLabels(); track $index) {
        <span class="x-tick">{{ tick }}</span>
      }
      @for (tick of countTicks(); track $index) {
        <span class="y-tick">{{ tick }}</span>
      }
    </canvas>
    @if (isEmpty()) {
      <p class="empty" data-testid="chart-empty">No detections in this period</p>
    } @else {
      <table class="sr-only" data-testid="chart-figures">
        <caption>Occurrences over time</caption>
        <tr><th scope="col">{{ period() === 'daily' ? 'Hour' : 'Day' }}</th><th scope="col">Detections</th></tr>
        @for (row of figures(); track row.when) {
          <tr><th scope="row">{{ row.when }}</th><td>{{ row.count }}</td></tr>
        }
      </table>
    }`,
  styles: `
    :host {
      display: block;
      position: relative;
      height: 100%;
      width: 100%;
    }
    .empty {
      position: absolute;
      inset: 0;
      display: flex;
      align-items: center;
      justify-content: center;
      margin: 0;
      font-size: 0.875rem;
      color: var(--muted-foreground);
      pointer-events: none;
    }
  `,
})
export class OccurrencesChart implements OnDestroy {
  readonly points = input.required<OccurrencePoint[]>();
  readonly period = input.required<Period>();

  private readonly theme = inject(ThemeService);
  private readonly canvas = viewChild.required<ElementRef<HTMLCanvasElement>>('canvas');
  private chart: Chart<'line', OccurrencePoint[]> | null = null;
  protected readonly tickLabels = signal<string[]>([]);
  protected readonly countTicks = signal<string[]>([]);
  protected readonly isEmpty = computed(() => !this.points().some((p) => p.y > 0));
  /** The chart's figures, for a screen reader: the canvas shows them to the eye only. */
  protected readonly figures = computed(() =>
    this.points().map((p) => ({ when: occurrenceTooltipTitle(p.x, this.period()), count: p.y })),
  );

  constructor() {
    afterNextRender(() => this.create());
    effect(() => this.show(this.points(), this.period()));
    effect(() => {
      this.theme.effectiveTheme();
      this.applyTheme();
    });
  }

  ngOnDestroy(): void {
    this.chart?.destroy();
  }

  private create(): void {
    const colors = chartThemeColors();
    const period = this.period();
    const axis = countAxis(highestCount(this.points()));
    this.chart = new Chart(this.canvas().nativeElement, {
      type: 'line',
      data: {
        datasets: [
          {
            label: 'Occurrences',
            data: this.points(),
            borderColor: LINE,
            backgroundColor: AREA,
            fill: true,
            tension: 0.4,
            // Monotone keeps the smooth line from dipping below zero or above a peak.
            cubicInterpolationMode: 'monotone',
          },
        ],
      },
      options: {
        responsive: true,
        maintainAspectRatio: false,
        animation: { duration: 400 },
        plugins: {
          legend: { display: false },
          tooltip: {
            callbacks: {
              title: (items: TooltipItem<'line'>[]) =>
                items.length ? occurrenceTooltipTitle(new Date(items[0].parsed.x ?? 0), this.period()) : '',
              label: (item: TooltipItem<'line'>) => `${item.parsed.y} occurrences`,
            },
          },
        },
        scales: {
          x: {
            type: 'time',
            time: { unit: period === 'daily' ? 'hour' : 'day', displayFormats: { hour: 'HH:mm', day: 'MMM dd' } },
            title: { display: true, text: 'Date', color: colors.text },
            ticks: { color: colors.mutedText },
            grid: { color: colors.grid },
          },
          y: {
            beginAtZero: true,
            min: 0,
            ...axis,
            ticks: { stepSize: axis.stepSize, color: colors.mutedText },
            title: { display: true, text: 'Occurrences', color: colors.text },
            grid: { color: colors.grid },
          },
        },
      },
    });
    this.readTicks();
  }

  private show(points: OccurrencePoint[], period: Period): void {
    const chart = this.chart;
    if (!chart) return;
    const x = chart.options.scales!['x'] as { time: { unit: string } };
    x.time.unit = period === 'daily' ? 'hour' : 'day';
    const { max, stepSize } = countAxis(highestCount(points));
    const y = chart.options.scales!['y'] as { max: number; ticks: { stepSize: number } };
    y.max = max;
    y.ticks.stepSize = stepSize;
    chart.data.datasets[0].data = points;
    chart.update();
    this.readTicks();
  }

  private readTicks(): void {
    this.tickLabels.set(this.chart?.scales['x']?.ticks.map((tick) => String(tick.label)) ?? []);
    this.countTicks.set(this.chart?.scales['y']?.ticks.map((tick) => String(tick.label)) ?? []);
  }

  private applyTheme(): void {
    const chart = this.chart;
    if (!chart) return;
    const colors = chartThemeColors();
    for (const scale of Object.values(chart.options.scales ?? {})) {
      if (!scale) continue;
      const s = scale as { ticks: { color: string }; grid: { color: string }; title: { color: string } };
      s.ticks.color = colors.mutedText;
      s.grid.color = colors.grid;
      s.title.color = colors.text;
    }
    chart.update('none');
  }
}
