import { Component, input } from '@angular/core';
import { PageHeader } from './page-header';

@Component({
  selector: 'app-page-layout',
  // The title is an input: as a host attribute it would show as a tooltip.
  host: { '[attr.title]': 'null' },
  imports: [PageHeader],
  template: `
    <div class="page-layout">
      <app-page-header [title]="title()" [subtitle]="subtitle()" />
      <div class="page-content">
        <ng-content />
      </div>
    </div>
  `,
  styles: `
    .page-layout {
      min-height: 100vh;
      display: flex;
      flex-direction: column;
      padding: 1.5rem 0;
    }
    .page-content {
      flex: 1;
      min-height: 0;
    }
  `,
})
export class PageLayout {
  readonly title = input('');
  readonly subtitle = input('');
}
