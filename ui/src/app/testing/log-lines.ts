import { formatDate } from '../analytics/detection-log';

const pad = (n: number) => String(n).padStart(2, '0');

/** A detection line, as the detector writes it, at a local moment. */
export function lineAt(date: Date, text = 'Nail biting detected'): string {
  return `${formatDate(date)} ${pad(date.getHours())}:${pad(date.getMinutes())}:${pad(date.getSeconds())} ${text}`;
}
