import { Component, input } from '@angular/core';

@Component({
  selector: 'app-card',
  // The title is an input: as a host attribute it would show as a tooltip.
  host: { '[attr.title]': 'null' },
  template: `
    <section class="card">
      <header class="card-header">
        <div class="card-titles">
          <h2>{{ title() }}</h2>
          @if (subtitle()) {
            <p>{{ subtitle() }}</p>
          }
        </div>
        @if (hasHeaderActions()) {
          <div class="card-actions"><ng-content select="[cardHeaderActions]" /></div>
        }
      </header>
      <div class="card-body"><ng-content /></div>
    </section>
  `,
  styles: `
    :host {
      display: block;
      height: 100%;
    }
    .card {
      height: 100%;
      display: flex;
      flex-direction: column;
      background: var(--card);
      color: var(--card-foreground);
      border: 1px solid var(--border);
      border-radius: var(--radius);
      box-shadow: var(--shadow);
      overflow: hidden;
    }
    .card-header {
      display: flex;
      align-items: center;
      justify-content: space-between;
      gap: 1rem;
      padding: 1rem 1.25rem;
      background: linear-gradient(to right, rgb(255 77 109 / 10%), rgb(255 77 109 / 5%));
      border-bottom: 1px solid var(--border);
    }
    h2 {
      margin: 0;
      font-size: 1.125rem;
      font-weight: 600;
    }
    p {
      margin: 0.25rem 0 0;
      font-size: 0.75rem;
      color: var(--muted-foreground);
    }
    .card-actions {
      flex: none;
    }
    .card-body {
      flex: 1;
      padding: 1.25rem;
      overflow: hidden;
    }
  `,
})
export class Card {
  readonly title = input('');
  readonly subtitle = input('');
  readonly hasHeaderActions = input(false);
}
