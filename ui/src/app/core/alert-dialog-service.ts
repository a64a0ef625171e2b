import { Injectable } from '@angular/core';

/**
 * Blocking messages as the app's own dialogs: a modal titled with the app's
 * name, in the theme's colours, that holds the page until the user answers.
 * The web view's own alert names the page's address as its title.
 */
@Injectable({ providedIn: 'root' })
export class AlertDialogService {
  /** Resolves once the user has dismissed the message. */
  alert(message: string): Promise<void> {
    const dialog = document.createElement('dialog');
    dialog.className = 'app-alert';
    dialog.setAttribute('aria-labelledby', 'app-alert-title');
    dialog.setAttribute('aria-describedby', 'app-alert-message');
    const title = document.createElement('h2');
    title.id = 'app-alert-title';
    title.textContent = 'Morvo';
    const text = document.createElement('p');
    text.id = 'app-alert-message';
    text.className = 'app-alert-message';
    text.textContent = message;
    const ok = document.createElement('button');
    ok.type = 'button';
    ok.className = 'app-alert-ok';
    ok.textContent = 'OK';
    const actions = document.createElement('div');
    actions.className = 'app-alert-actions';
    actions.append(ok);
    dialog.append(title, text, actions);
    document.body.appendChild(dialog);
    return new Promise((resolve) => {
      // Escape closes the dialog too; either way it ends here.
      dialog.addEventListener('close', () => {
        dialog.remove();
        resolve();
      });
      ok.addEventListener('click', () => dialog.close());
      dialog.showModal();
      ok.focus();
    });
  }
}
