import { Injector, afterNextRender } from '@angular/core';

/**
 * Once the next render is drawn, puts the focus on the first element that
 * matches one of the selectors (tried in order), if the focus was lost on the
 * way (the control that had it went away, and the page's body has it): it
 * never stays on the body, and it is never taken from where the user moved it.
 */
export function focusAfterRender(injector: Injector, ...selectors: string[]): void {
  afterNextRender(
    () => {
      if (document.activeElement && document.activeElement !== document.body) return;
      for (const selector of selectors) {
        const target = document.querySelector<HTMLElement>(selector);
        if (target) {
          target.focus();
          return;
        }
      }
    },
    { injector },
  );
}
