import { Component, input, output } from '@angular/core';

/** An on/off switch: a pill with a white knob, primary-coloured when on. */
@Component({
  selector: 'app-switch',
  template: `
    <button
      type="button"
      role="switch"
      class="switch"
      [attr.aria-label]="label()"
      [attr.aria-checked]="checked()"
      [class.on]="checked()"
      [disabled]="disabled()"
      (click)="toggled.emit()"
    >
      <span class="thumb"></span>
    </button>
  `,
  styles: `
    :host {
      display: inline-flex;
      flex: none;
    }
    .switch {
      position: relative;
      width: 2.75rem;
      height: 1.5rem;
      padding: 0;
      border: none;
      border-radius: 999px;
      background: var(--border);
      cursor: pointer;
      transition: background-color 150ms;
    }
    .switch:focus-visible {
      outline: 2px solid var(--ring);
      outline-offset: 2px;
    }
    .switch:disabled {
      opacity: 0.6;
      cursor: not-allowed;
    }
    .switch.on {
      background: var(--primary);
    }
    .thumb {
      position: absolute;
      top: 0.1875rem;
      left: 0.1875rem;
      width: 1.125rem;
      height: 1.125rem;
      border-radius: 50%;
      background: #fff;
      box-shadow: 0 1px 2px rgba(0, 0, 0, 0.25);
      transition: transform 150ms;
    }
    .switch.on .thumb {
      transform: translateX(1.25rem);
    }
  `,
})
export class Switch {
  readonly checked = input(false);
  readonly label = input('');
  readonly disabled = input(false);
  /** The user asked to flip it; the host decides the new state. */
  readonly toggled = output<void>();
}
