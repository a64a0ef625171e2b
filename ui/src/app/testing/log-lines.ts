import { formatDate, zeroPad } from '../core/local-dates';

/** A detection line, as the detector writes it, at a local moment. */
export function lineAt(date: Date, text = 'Nail biting detected'): string {
  const time = [date.getHours(), date.getMinutes(), date.getSeconds()].map((n) => zeroPad(n)).join(':');
  return `${formatDate(date)} ${time} ${text}`;
}
