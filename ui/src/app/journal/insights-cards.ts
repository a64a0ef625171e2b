import { Component, ElementRef, OnDestroy, afterNextRender, computed, effect, inject, input, viewChild } from '@angular/core';
import {
  ArcElement,
  BarController,
  BarElement,
  CategoryScale,
  Chart,
  Legend,
  LinearScale,
  PieController,
  Tooltip,
  TooltipItem,
} from 'chart.js';
import { ThemeService } from '../core/theme-service';
import { chartThemeColors } from '../layout/chart-theme';
import { JournalInsights } from './journal-service';
import { findMood } from './moods';

Chart.register(PieController, ArcElement, BarController, BarElement, CategoryScale, LinearScale, Legend, Tooltip);

const OTHER_SLICE = 'rgba(147, 197, 253, 0.6)';
const SLOT_NAMES = ['Morning', 'Afternoon', 'Evening', 'Night'];
const SLOT_COLORS = ['rgba(251, 191, 36, 0.8)', 'rgba(255, 77, 109, 0.8)', 'rgba(147, 197, 253, 0.8)', 'rgba(139, 92, 246, 0.8)'];
const TOP = 5;

/** The journal's insights: total, top emotions, common tags and time-of-day moods. */
@Component({
  selector: 'app-insights-cards',
  templateUrl: './insights-cards.html',
  styleUrl: './insights-cards.css',
})
export class InsightsCards implements OnDestroy {
  readonly insights = input.required<JournalInsights>();
  private readonly theme = inject(ThemeService);
  private readonly pieCanvas = viewChild<ElementRef<HTMLCanvasElement>>('pie');
  private readonly barCanvas = viewChild.required<ElementRef<HTMLCanvasElement>>('bar');
  private pie: Chart<'pie'> | null = null;
  private bar: Chart<'bar'> | null = null;
  private rendered = false;

  protected readonly topTags = computed(() => this.insights().commonTags.slice(0, TOP));
  /** The charts' figures, for a screen reader: a canvas shows them to the eye only. */
  protected readonly topEmotions = computed(() => this.insights().topEmotions.slice(0, TOP));
  protected readonly moodBySlot = computed(() => {
    const t = this.insights().timeOfDayAnalysis;
    const moods = [t.morningMood, t.afternoonMood, t.eveningMood, t.nightMood];
    return SLOT_NAMES.map((name, i) => ({ name, mood: moods[i] ? `${moods[i].toFixed(1)} of 7` : 'no entries' }));
  });

  constructor() {
    afterNextRender(() => {
      this.rendered = true;
      this.rebuild(this.insights());
    });
    effect(() => {
      const insights = this.insights();
      this.theme.effectiveTheme();
      if (this.rendered) queueMicrotask(() => this.rebuild(insights));
    });
  }

  ngOnDestroy(): void {
    this.pie?.destroy();
    this.bar?.destroy();
  }

  private rebuild(insights: JournalInsights): void {
    this.pie?.destroy();
    this.bar?.destroy();
    this.pie = null;
    const colors = chartThemeColors();
    const pieCanvas = this.pieCanvas()?.nativeElement;
    const top = insights.topEmotions.slice(0, TOP);
    if (pieCanvas && top.length) {
      this.pie = new Chart(pieCanvas, {
        type: 'pie',
        data: {
          labels: top.map((e) => `${e.emoji} ${e.label}`),
          datasets: [
            {
              data: top.map((e) => e.percentage),
              backgroundColor: top.map((e) => findMood(e.mood)?.chartColor ?? OTHER_SLICE),
              borderWidth: 0,
            },
          ],
        },
        options: {
          responsive: true,
          maintainAspectRatio: false,
          plugins: {
            legend: { position: 'bottom', labels: { padding: 10, font: { size: 11 }, color: colors.text } },
            tooltip: { callbacks: { label: (item: TooltipItem<'pie'>) => `${item.label}: ${item.parsed}%` } },
          },
        },
      });
    }
    const t = insights.timeOfDayAnalysis;
    this.bar = new Chart(this.barCanvas().nativeElement, {
      type: 'bar',
      data: {
        labels: SLOT_NAMES,
        datasets: [
          {
            label: 'Average Mood',
            data: [t.morningMood, t.afternoonMood, t.eveningMood, t.nightMood],
            backgroundColor: SLOT_COLORS,
            borderWidth: 0,
          },
        ],
      },
      options: {
        responsive: true,
        maintainAspectRatio: false,
        plugins: {
          legend: { display: false },
          tooltip: {
            callbacks: { label: (item: TooltipItem<'bar'>) => `Mood: ${(item.parsed.y ?? 0).toFixed(1)}/7.0` },
          },
        },
        scales: {
          x: { ticks: { color: colors.mutedText }, grid: { color: colors.grid } },
          y: {
            min: 0,
            max: 7,
            ticks: { stepSize: 1, color: colors.mutedText },
            grid: { color: colors.grid },
            title: { display: true, text: 'Mood Score', color: colors.text },
          },
        },
      },
    });
  }
}
