import { Component, input, model } from '@angular/core';

export const NOTE_LIMIT = 500;

/** The optional note of a reflection: a text area held to 500 characters, with its counter. */
@Component({
  selector: 'app-note-field',
  template: `
    <label [for]="fieldId()">{{ label() }} <span class="optional">(optional)</span></label>
    <textarea
      [id]="fieldId()"
      [rows]="rows()"
      placeholder="What's on your mind?"
      [maxLength]="limit"
      [value]="value()"
      (input)="value.set($any($event.target).value)"
    ></textarea>
    <p class="counter">{{ value().length }}/{{ limit }} characters</p>
  `,
  styles: `
    :host {
      display: block;
    }
    label {
      display: block;
      margin-bottom: 0.5rem;
      font-weight: 600;
      font-size: 0.9375rem;
    }
    .optional {
      color: var(--muted-foreground);
      font-weight: 400;
    }
    textarea {
      width: 100%;
      resize: none;
      padding: 0.625rem 0.75rem;
      border: 1px solid var(--input);
      border-radius: 0.5rem;
      background: var(--background);
      color: var(--foreground);
      font: inherit;
      font-size: 0.875rem;
    }
    textarea:focus {
      outline: 2px solid var(--ring);
      outline-offset: 1px;
    }
    .counter {
      margin: 0.25rem 0 0;
      text-align: right;
      font-size: 0.75rem;
      color: var(--muted-foreground);
    }
  `,
})
export class NoteField {
  readonly fieldId = input.required<string>();
  readonly label = input.required<string>();
  readonly rows = input(3);
  /** The note as typed, untrimmed. */
  readonly value = model('');
  protected readonly limit = NOTE_LIMIT;
}
