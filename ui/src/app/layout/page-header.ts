import { Component, input } from '@angular/core';

@Component({
  selector: 'app-page-header',
  // The title is an input: as a host attribute it would show as a tooltip.
  host: { '[attr.title]': 'null' },
  template: `
    <header class="page-header">
      <h1 tabindex="-1">{{ title() }}</h1>
      @if (subtitle()) {
        <p>{{ subtitle() }}</p>
      }
    </header>
  `,
  styles: `
    .page-header {
      padding: 0.5rem 0 1.25rem;
    }
    h1 {
      outline: none;
      margin: 0;
      font-size: 1.875rem;
      font-weight: 700;
      letter-spacing: -0.02em;
    }
    p {
      margin: 0.375rem 0 0;
      font-size: 0.875rem;
      color: var(--muted-foreground);
    }
  `,
})
export class PageHeader {
  readonly title = input('');
  readonly subtitle = input('');
}
