import { Component } from '@angular/core';
import { PageLayout } from '../layout/page-layout';
import { Detection } from '../detection/detection';
import { WeeklyInsights } from '../analytics/weekly-insights';

@Component({
  selector: 'app-home',
  imports: [PageLayout, Detection, WeeklyInsights],
  template: `
    <app-page-layout title="Home" subtitle="Private, real-time support for quitting nail-biting.">
      <div class="home-grid">
        <app-detection />
        <app-weekly-insights />
      </div>
    </app-page-layout>
  `,
  styles: `
    .home-grid {
      display: grid;
      grid-template-columns: minmax(0, 1fr);
      gap: 1.5rem;
    }
    /* Side by side, both cards take the height of the taller one. */
    @media (min-width: 1024px) {
      .home-grid {
        grid-template-columns: minmax(0, 1fr) minmax(0, 1fr);
      }
    }
  `,
})
export class Home {}
