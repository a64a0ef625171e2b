/** When a pause ends and how the panel names that moment. */
import { startOfDay, zeroPad } from '../core/local-dates';

export type PauseChoice = '15min' | '1h' | 'tomorrow';

/** The hour "until tomorrow" ends at: the next morning, not the middle of the night. */
export const TOMORROW_HOUR = 8;

export const PAUSE_CHOICES: { choice: PauseChoice; short: string; label: string }[] = [
  { choice: '15min', short: '15 minutes', label: 'Pause for 15 minutes' },
  { choice: '1h', short: '1 hour', label: 'Pause for 1 hour' },
  { choice: 'tomorrow', short: 'Until tomorrow', label: 'Pause until tomorrow' },
];

export function pauseEnd(choice: PauseChoice, now = new Date()): Date {
  if (choice === '15min') return new Date(now.getTime() + 15 * 60e3);
  if (choice === '1h') return new Date(now.getTime() + 60 * 60e3);
  const tomorrow = startOfDay(now, 1);
  tomorrow.setHours(TOMORROW_HOUR);
  return tomorrow;
}

/** "Paused until 14:30", "Paused until tomorrow 08:00", "Paused until Dec 15, 08:00". */
export function pausedUntilText(until: Date, now = new Date()): string {
  const time = `${zeroPad(until.getHours())}:${zeroPad(until.getMinutes())}`;
  const day = startOfDay(until).getTime();
  if (day === startOfDay(now).getTime()) return `Paused until ${time}`;
  if (day === startOfDay(now, 1).getTime()) return `Paused until tomorrow ${time}`;
  return `Paused until ${until.toLocaleDateString('en-US', { month: 'short', day: 'numeric' })}, ${time}`;
}
