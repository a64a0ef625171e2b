import { Component, signal } from '@angular/core';
import { TestBed } from '@angular/core/testing';
import { describe, expect, it } from 'vitest';
import { Dropdown, DropdownOption } from './dropdown';

@Component({
  imports: [Dropdown],
  template: `
    <app-dropdown label="Sound" [options]="options" [selectedValue]="selected()" (selectionChange)="chosen.push($event)" />
    <p class="outside">outside</p>
  `,
})
class HostComponent {
  options: DropdownOption[] = [
    { value: 'a', label: 'Alpha' },
    { value: 'b', label: 'Beta' },
  ];
  selected = signal('zzz');
  chosen: string[] = [];
}

describe('app-dropdown', () => {
  async function render() {
    const fixture = TestBed.createComponent(HostComponent);
    document.body.appendChild(fixture.nativeElement);
    await fixture.whenStable();
    const el: HTMLElement = fixture.nativeElement;
    const button = el.querySelector<HTMLButtonElement>('.dropdown-button')!;
    return { fixture, el, button };
  }

  it('shows "Select an option" when nothing matches, then emits a choice once and closes', async () => {
    const { fixture, el, button } = await render();
    expect(button.textContent?.trim()).toBe('Select an option');
    button.click();
    await fixture.whenStable();
    const options = el.querySelectorAll<HTMLLIElement>('li');
    expect(options).toHaveLength(2);
    options[1].click();
    await fixture.whenStable();
    expect(fixture.componentInstance.chosen).toEqual(['b']);
    expect(el.querySelector('li')).toBeNull();
    expect(button.textContent?.trim()).toBe('Beta');
  });

  it('closes on a click outside any dropdown', async () => {
    const { fixture, el, button } = await render();
    button.click();
    await fixture.whenStable();
    el.querySelector<HTMLElement>('[role="listbox"]')!.click(); // inside: stays open
    await fixture.whenStable();
    expect(el.querySelector('li')).not.toBeNull();
    el.querySelector<HTMLElement>('.outside')!.click();
    await fixture.whenStable();
    expect(el.querySelector('li')).toBeNull();
  });

  /** A key as the browser sends it (the CDK reads keyCode). */
  function press(target: Element, key: string, keyCode: number): void {
    const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
    Object.defineProperty(event, 'keyCode', { get: () => keyCode });
    target.dispatchEvent(event);
  }

  it('works by keyboard: arrows, End and Home move the focus, a letter jumps, Enter chooses, Escape returns', async () => {
    const { fixture, el, button } = await render();
    fixture.componentInstance.options = [
      { value: 'a', label: 'Alpha' },
      { value: 'b', label: 'Beta' },
      { value: 'g', label: 'Gamma' },
    ];
    fixture.componentInstance.selected.set('b');
    await fixture.whenStable();
    expect(el.querySelector('#' + button.getAttribute('aria-labelledby')!.split(' ')[0])?.textContent).toBe('Sound');

    press(button, 'ArrowDown', 40);
    await fixture.whenStable();
    const focused = () => document.activeElement?.textContent?.trim();
    expect(el.querySelector('[role="listbox"]')).not.toBeNull();
    expect(focused()).toBe('Beta'); // the chosen one
    press(document.activeElement!, 'ArrowDown', 40);
    expect(focused()).toBe('Gamma');
    press(document.activeElement!, 'Home', 36);
    expect(focused()).toBe('Alpha');
    press(document.activeElement!, 'End', 35);
    expect(focused()).toBe('Gamma');
    press(document.activeElement!, 'Escape', 27);
    await fixture.whenStable();
    expect(el.querySelector('[role="listbox"]')).toBeNull();
    expect(document.activeElement).toBe(button);
    expect(fixture.componentInstance.chosen).toEqual([]);

    press(button, 'ArrowDown', 40);
    await fixture.whenStable();
    press(document.activeElement!, 'a', 65);
    await new Promise((r) => setTimeout(r, 250)); // the typeahead settles
    expect(focused()).toBe('Alpha');
    press(document.activeElement!, 'Enter', 13);
    await fixture.whenStable();
    expect(fixture.componentInstance.chosen).toEqual(['a']);
    expect(el.querySelector('[role="listbox"]')).toBeNull();
    expect(document.activeElement).toBe(button);
    expect(button.textContent?.trim()).toBe('Alpha');
  });
});
