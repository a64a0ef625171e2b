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
    el.querySelector<HTMLElement>('.dropdown-label')!.click(); // inside: stays open
    await fixture.whenStable();
    expect(el.querySelector('li')).not.toBeNull();
    el.querySelector<HTMLElement>('.outside')!.click();
    await fixture.whenStable();
    expect(el.querySelector('li')).toBeNull();
  });
});
