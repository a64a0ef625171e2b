import { Routes } from '@angular/router';
import { Home } from './home/home';

export const routes: Routes = [
  { path: '', pathMatch: 'full', redirectTo: 'home' },
  { path: 'home', component: Home },
  { path: 'dashboard', loadComponent: () => import('./analytics/dashboard').then((m) => m.Dashboard) },
  { path: 'journal', loadComponent: () => import('./journal/journal').then((m) => m.Journal) },
  { path: 'settings', loadComponent: () => import('./settings/settings').then((m) => m.Settings) },
  // A path without a page (an old link, a mistyped address) lands on the home page.
  { path: '**', redirectTo: 'home' },
];
