import { Routes } from '@angular/router';
import { HomeComponent } from '../pages/home/home';

export const routes: Routes = [
  { path: '', pathMatch: 'full', redirectTo: 'home' },
  { path: 'home', component: HomeComponent },
];
