import { Injectable } from '@angular/core';

export type ToastType = 'success' | 'error' | 'warning' | 'info';
export type ToastPosition = 'top-right' | 'top-center' | 'bottom-right' | 'bottom-center';

const LEAVE_MS = 200;

// 20 px outline icons (lucide artwork).
const ICONS: Record<ToastType, string> = {
  success: '<circle cx="12" cy="12" r="10"/><path d="m9 12 2 2 4-4"/>',
  error: '<circle cx="12" cy="12" r="10"/><path d="m15 9-6 6"/><path d="m9 9 6 6"/>',
  warning:
    '<path d="m21.73 18-8-14a2 2 0 0 0-3.48 0l-8 14A2 2 0 0 0 4 21h16a2 2 0 0 0 1.73-3"/><path d="M12 9v4"/><path d="M12 17h.01"/>',
  info: '<circle cx="12" cy="12" r="10"/><path d="M12 16v-4"/><path d="M12 8h.01"/>',
};

/** The message as text with line-break chances after each "/", so a path wraps between its folders. */
function breakableAtSlashes(message: string): Node[] {
  const nodes: Node[] = [];
  for (const part of message.split(/(?<=\/)/)) {
    if (nodes.length) nodes.push(document.createElement('wbr'));
    nodes.push(document.createTextNode(part));
  }
  return nodes;
}

/** Short-lived messages floating in a corner of the window. */
@Injectable({ providedIn: 'root' })
export class ToastService {
  show(message: string, type: ToastType | string = 'info', duration = 3e3, position: ToastPosition = 'top-right'): void {
    const kind: ToastType = type in ICONS ? (type as ToastType) : 'info';
    const toast = document.createElement('div');
    toast.className = `toast toast-${kind} toast-${position}`;
    toast.setAttribute('role', kind === 'error' ? 'alert' : 'status');
    const svgNs = 'http://www.w3.org/2000/svg';
    const icon = document.createElementNS(svgNs, 'svg');
    for (const [k, v] of Object.entries({
      width: '20', height: '20', viewBox: '0 0 24 24', fill: 'none', stroke: 'currentColor',
      'stroke-width': '2', 'stroke-linecap': 'round', 'stroke-linejoin': 'round', class: 'toast-icon',
    })) icon.setAttribute(k, v);
    icon.innerHTML = ICONS[kind];
    const text = document.createElement('span');
    text.className = 'toast-message';
    text.append(...breakableAtSlashes(message));
    toast.append(icon, text);
    document.body.appendChild(toast);
    setTimeout(() => {
      toast.classList.add('toast-leaving');
      setTimeout(() => toast.remove(), LEAVE_MS);
    }, duration);
  }

  success(message: string, duration?: number): void {
    this.show(message, 'success', duration);
  }
  error(message: string, duration?: number): void {
    this.show(message, 'error', duration);
  }
  info(message: string, duration?: number): void {
    this.show(message, 'info', duration);
  }
  warning(message: string, duration?: number): void {
    this.show(message, 'warning', duration);
  }
}
