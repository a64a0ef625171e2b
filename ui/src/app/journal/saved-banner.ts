/**
 * A small notice in the window's top-right corner. It lives on the document,
 * not in its component, so it stays when the form that raised it is replaced.
 */
export interface BannerTiming {
  /** How it enters: the entry form's slides in from the right, the dialog's from the top. */
  from: 'right' | 'top';
  /** From appearing to leaving. */
  showMs: number;
  /** Length of the exit animation; 0 removes it at once. */
  leaveMs: number;
}

const CHECK_ICON =
  '<svg width="16" height="16" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" ' +
  'stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M20 6 9 17l-5-5"/></svg>';

export function showSavedBanner(text: string, timing: BannerTiming, withIcon = false): HTMLElement {
  const banner = document.createElement('div');
  banner.className = `saved-banner saved-banner-from-${timing.from}`;
  banner.setAttribute('role', 'status');
  if (withIcon) banner.insertAdjacentHTML('afterbegin', CHECK_ICON);
  banner.append(document.createTextNode(text));
  document.body.appendChild(banner);
  setTimeout(() => {
    if (timing.leaveMs === 0) {
      banner.remove();
      return;
    }
    banner.classList.add('saved-banner-leaving');
    setTimeout(() => banner.remove(), timing.leaveMs);
  }, timing.showMs);
  return banner;
}
