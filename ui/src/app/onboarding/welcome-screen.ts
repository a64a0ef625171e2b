import { Component, output } from '@angular/core';

/** The greeting: start the setup, or skip it. */
@Component({
  selector: 'app-welcome-screen',
  template: `
    <img class="logo" src="assets/logo.png" alt="Morvo Logo" width="96" height="96" />
    <h1>Welcome to Morvo!</h1>
    <p>Quit the bite with private, real-time detection and progress insights</p>
    <button type="button" class="start button-primary" (click)="next.emit()">Get Started</button>
    <button type="button" class="skip" (click)="skip.emit()">I've used this app before - Skip setup</button>
  `,
  styles: `
    :host {
      display: flex;
      flex-direction: column;
      align-items: center;
      gap: 1rem;
      padding: 1.5rem 0.5rem;
      text-align: center;
    }
    .logo {
      border-radius: 1.25rem;
      box-shadow: 0 12px 30px rgba(0, 0, 0, 0.2);
    }
    h1 {
      margin: 0.5rem 0 0;
      font-size: 1.75rem;
    }
    p {
      margin: 0;
      color: var(--muted-foreground);
      max-width: 26rem;
    }
    .start {
      max-width: 22rem;
      margin-top: 0.5rem;
    }
    .skip {
      border: none;
      background: none;
      color: var(--muted-foreground);
      font-size: 0.8125rem;
      cursor: pointer;
    }
    .skip:hover {
      text-decoration: underline;
    }
  `,
})
export class WelcomeScreen {
  readonly next = output<void>();
  readonly skip = output<void>();
}
