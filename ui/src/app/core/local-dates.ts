/** Calendar arithmetic and labels on the local clock. */

/** n zero-padded to width digits. */
export const zeroPad = (n: number, width = 2): string => String(n).padStart(width, '0');

/** YYYY-MM-DD of a local date. */
export function formatDate(date: Date): string {
  return `${zeroPad(date.getFullYear(), 4)}-${zeroPad(date.getMonth() + 1)}-${zeroPad(date.getDate())}`;
}

/** Local midnight of the day `days` calendar days from the date's day. */
export function startOfDay(date: Date, days = 0): Date {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() + days);
}

/** The same local clock time `days` calendar days away (a day across a clock change stays one day). */
export function addCalendarDays(date: Date, days: number): Date {
  const moved = new Date(date);
  moved.setDate(moved.getDate() + days);
  return moved;
}
