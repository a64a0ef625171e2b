import { DatePipe } from '@angular/common';
import { Component, computed, input } from '@angular/core';
import {
  NOTHING_YET,
  NOT_A_CAUSE,
  Patterns,
  TOO_LITTLE_DATA,
  clusterMoodsText,
  clusterText,
  figureText,
} from './mood-patterns';

/** Moods and detections side by side: the figures of `Patterns`, or what is missing for them. */
@Component({
  selector: 'app-patterns-card',
  imports: [DatePipe],
  template: `
    @let p = patterns();
    @if (p.days === 0) {
      <p class="missing" data-testid="patterns-empty">{{ nothingYet }}</p>
    } @else {
      @if (p.figures.length) {
        <ul class="figures" aria-label="Detections on days with each mood">
          @for (row of rows(); track row.text) {
            <li class="figure" data-testid="pattern-figure">
              <span class="emoji" aria-hidden="true">{{ row.emoji }}</span>
              <div class="figure-body">
                <p>{{ row.text }}</p>
                <div class="bars" aria-hidden="true">
                  <span class="bar on" [style.width.%]="row.onWidth"></span>
                  <span class="bar other" [style.width.%]="row.otherWidth"></span>
                </div>
              </div>
            </li>
          }
        </ul>
        <p class="legend" aria-hidden="true">
          <span class="swatch on"></span> On those days <span class="swatch other"></span> Other days
        </p>
      } @else {
        <p class="missing" data-testid="patterns-too-little">{{ tooLittle }}</p>
      }
      @if (p.cluster; as c) {
        <div class="cluster" data-testid="pattern-cluster">
          <p>{{ clusterText(c) }}</p>
          <p class="muted">{{ clusterMoodsText(c) }}</p>
        </div>
      }
      <p class="footnote">
        {{ notACause }} Counted: {{ p.days }} {{ p.days === 1 ? 'day' : 'days' }} from
        {{ p.firstDay | date: 'MMM d' : undefined : 'en-US' }}.
        @if (leftOut(); as text) {
          <span data-testid="patterns-left-out">Left out: {{ text }}.</span>
        }
      </p>
    }
  `,
  styles: `
    :host {
      display: block;
    }
    p {
      margin: 0;
    }
    .missing {
      color: var(--muted-foreground);
      padding: 0.5rem 0;
    }
    .figures {
      list-style: none;
      margin: 0 0 1rem;
      padding: 0;
      display: flex;
      flex-direction: column;
      gap: 0.75rem;
    }
    .figure {
      display: flex;
      gap: 0.75rem;
      align-items: flex-start;
    }
    .emoji {
      width: 1.5rem;
      flex: none;
      font-size: 1.125rem;
      line-height: 1.4;
      text-align: center;
    }
    .figure-body {
      flex: 1;
      min-width: 0;
    }
    .figure-body p {
      font-size: 0.875rem;
      overflow-wrap: anywhere;
    }
    .bars {
      display: flex;
      flex-direction: column;
      gap: 2px;
      margin-top: 0.375rem;
    }
    .bar {
      display: block;
      height: 6px;
      min-width: 2px;
      border-radius: 3px;
    }
    .bar.on,
    .swatch.on {
      background: var(--primary);
    }
    .bar.other,
    .swatch.other {
      background: var(--muted-foreground);
      opacity: 0.5;
    }
    .legend {
      display: flex;
      align-items: center;
      gap: 0.375rem;
      margin: -0.25rem 0 1rem;
      font-size: 0.75rem;
      color: var(--muted-foreground);
    }
    .swatch {
      display: inline-block;
      width: 0.75rem;
      height: 6px;
      border-radius: 3px;
    }
    .swatch.other {
      margin-left: 0.625rem;
    }
    .cluster {
      padding: 0.75rem 1rem;
      border-radius: 0.5rem;
      background: var(--muted);
      border-left: 3px solid var(--primary);
      font-size: 0.875rem;
      display: flex;
      flex-direction: column;
      gap: 0.25rem;
      margin-bottom: 1rem;
    }
    .muted,
    .footnote {
      color: var(--muted-foreground);
    }
    .footnote {
      font-size: 0.75rem;
    }
  `,
})
export class PatternsCard {
  readonly patterns = input.required<Patterns>();
  /** "3 marked as not biting", when the figures leave detections out. */
  readonly leftOut = input<string | null>(null);

  protected readonly nothingYet = NOTHING_YET;
  protected readonly tooLittle = TOO_LITTLE_DATA;
  protected readonly notACause = NOT_A_CAUSE;
  protected readonly clusterText = clusterText;
  protected readonly clusterMoodsText = clusterMoodsText;

  protected readonly rows = computed(() => {
    const figures = this.patterns().figures;
    const widest = Math.max(...figures.flatMap((f) => [f.perDay, f.otherPerDay]), 0) || 1;
    return figures.map((f) => ({
      text: figureText(f),
      emoji: f.emoji || '🏷️',
      onWidth: (f.perDay / widest) * 100,
      otherWidth: (f.otherPerDay / widest) * 100,
    }));
  });
}
