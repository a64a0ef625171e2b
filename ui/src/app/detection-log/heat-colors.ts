/** The heat scale of detection counts, shared by the hour strip and the week-by-hour map. */

/** An hour without detections. */
export const NONE_COLOR = 'rgba(148, 163, 184, 0.15)';

/** Colour of an hour block: none, then yellow, orange and red by the share of the week's busiest hour. */
export function getHourHeatColor(count: number, highest: number, dark: boolean): string {
  if (count === 0) return NONE_COLOR;
  const r = highest > 0 ? count / highest : 0;
  if (r > 0.66) return dark ? `rgba(239, 68, 68, ${0.5 + 0.4 * r})` : `rgba(220, 38, 38, ${0.4 + 0.4 * r})`;
  if (r > 0.33) return dark ? `rgba(251, 146, 60, ${0.4 + 0.4 * r})` : `rgba(234, 88, 12, ${0.3 + 0.4 * r})`;
  return dark ? `rgba(250, 204, 21, ${0.3 + 0.3 * r})` : `rgba(202, 138, 4, ${0.25 + 0.35 * r})`;
}
