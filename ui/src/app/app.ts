import { Component, OnInit, inject, signal } from '@angular/core';
import { RouterOutlet } from '@angular/router';
import { BackendService } from './core/backend';

@Component({
  selector: 'app-root',
  imports: [RouterOutlet],
  template: `
    <main class="root">
      <h1>Morvo</h1>
      <p class="greeting" data-testid="greeting">{{ greeting() }}</p>
      <router-outlet />
    </main>
  `,
  styles: `
    .root {
      font-family: system-ui, sans-serif;
      padding: 2rem;
    }
  `,
})
export class App implements OnInit {
  private readonly backend = inject(BackendService);
  protected readonly greeting = signal('');

  ngOnInit(): void {
    this.backend
      .invoke('greet', { name: 'Morvo' })
      .then((text) => this.greeting.set(text))
      .catch((error: unknown) => this.greeting.set(String(error)));
  }
}
