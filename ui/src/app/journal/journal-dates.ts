/** The journal's date texts, US English on the local clock. A date that did not parse reads "Unknown date". */
const valid = (date: Date | undefined): date is Date => !!date && !Number.isNaN(date.getTime());
// Newer ICU data puts a narrow no-break space before AM/PM; the texts use a plain one.
const plain = (text: string) => text.replace(/\u202f/g, ' ');
const UNKNOWN = 'Unknown date';

/** Mar 5, 2025 */
export function shortDate(date: Date | undefined): string {
  return valid(date) ? date.toLocaleDateString('en-US', { month: 'short', day: 'numeric', year: 'numeric' }) : UNKNOWN;
}

/** 9:07 PM */
export function timeOfDay(date: Date | undefined): string {
  return valid(date) ? plain(date.toLocaleTimeString('en-US', { hour: 'numeric', minute: '2-digit', hour12: true })) : '';
}

/** Wednesday, March 5, 2025 */
export function longDate(date: Date | undefined): string {
  return valid(date)
    ? date.toLocaleDateString('en-US', { weekday: 'long', month: 'long', day: 'numeric', year: 'numeric' })
    : UNKNOWN;
}

/** Mar 5, 2025, 9:07 PM */
export function dateTime(date: Date | undefined): string {
  return valid(date) ? `${shortDate(date)}, ${timeOfDay(date)}` : UNKNOWN;
}
