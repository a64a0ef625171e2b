/**
 * The weekly report: one self-contained HTML document (charts drawn in as
 * SVG, nothing linked) that prints well, for the user to keep or share.
 */
import { formatDate, zeroPad } from '../core/local-dates';
import { getHourHeatColor } from '../detection-log/heat-colors';
import { DayBreakdown } from '../detection-log/weekly-digest-service';
import { JournalEntry } from '../journal/journal-service';
import { dateTime } from '../journal/journal-dates';
import { escapeHtml } from '../journal/journal-export-service';
import { getMoodEmoji, getMoodLabel } from '../journal/moods';
import {
  NOT_A_CAUSE,
  Patterns,
  TOO_LITTLE_DATA,
  clusterMoodsText,
  clusterText,
  figureText,
} from './mood-patterns';
import { WEEKDAYS, cellText, gridHighest } from './week-hour-grid';

export interface WeekTotal {
  /** Monday of the week, local midnight. */
  start: Date;
  count: number;
}

export interface WeeklyReportData {
  weekStart: Date;
  weekEnd: Date;
  total: number;
  /** What the figures leave out ("1 marked as not biting"), or null. */
  leftOut: string | null;
  previousTotal: number;
  days: readonly DayBreakdown[];
  /** The last 8 weeks, oldest first, the report's week last. */
  weeks: readonly WeekTotal[];
  grid: readonly number[][];
  patterns: Patterns;
  /** The week's reflections, oldest first; null when the user left them out. */
  notes: readonly JournalEntry[] | null;
}

const monthDay = (d: Date) => d.toLocaleDateString('en-US', { month: 'short', day: 'numeric' });
const count = (n: number) => n.toLocaleString('en-US');

/** "Dec 7 - Dec 13, 2026" */
export function weekRangeText(start: Date, end: Date): string {
  return `${monthDay(start)} - ${monthDay(end)}, ${end.getFullYear()}`;
}

/** morvo-weekly-report-YYYY-MM-DD_HH-MM for a local moment (the desktop adds .html and .pdf). */
export function weeklyReportName(now: Date): string {
  return `morvo-weekly-report-${formatDate(now)}_${zeroPad(now.getHours())}-${zeroPad(now.getMinutes())}`;
}

/** "−18% against the week before (51)" and its kin. */
export function changeText(total: number, previous: number): string {
  if (previous === 0) return total === 0 ? 'None the week before either' : 'None the week before';
  const change = Math.round(((total - previous) / previous) * 100);
  if (change === 0) return `The same as the week before (${count(previous)})`;
  return `${change > 0 ? '+' : '−'}${Math.abs(change)}% against the week before (${count(previous)})`;
}

function weeksChart(weeks: readonly WeekTotal[]): string {
  const width = 640;
  const height = 180;
  const base = 150;
  const slot = width / weeks.length;
  const highest = Math.max(1, ...weeks.map((w) => w.count));
  const bars = weeks.map((w, i) => {
    const h = Math.round((w.count / highest) * 110);
    const x = Math.round(i * slot + slot * 0.2);
    const last = i === weeks.length - 1;
    return `
      <rect x="${x}" y="${base - h}" width="${Math.round(slot * 0.6)}" height="${Math.max(h, 1)}" rx="3" fill="${last ? '#ff4d6d' : '#fda4b4'}"/>
      <text x="${x + slot * 0.3}" y="${base - h - 6}" text-anchor="middle" class="value">${count(w.count)}</text>
      <text x="${x + slot * 0.3}" y="${base + 18}" text-anchor="middle" class="axis">${monthDay(w.start)}</text>`;
  });
  return `<svg class="chart" viewBox="0 0 ${width} ${height}" role="img" aria-label="Detections in each of the last ${weeks.length} weeks">
      <line x1="0" y1="${base}" x2="${width}" y2="${base}" stroke="#cbd5e1"/>${bars.join('')}
    </svg>`;
}

function heatMap(grid: readonly number[][]): string {
  const cell = 24;
  const left = 40;
  const top = 18;
  const highest = gridHighest(grid);
  const hours = [0, 6, 12, 18, 23]
    .map((h) => `<text x="${left + h * cell + cell / 2}" y="12" text-anchor="middle" class="axis">${h}:00</text>`)
    .join('');
  const rows = grid.map((counts, day) => {
    const y = top + day * cell;
    const cells = counts
      .map(
        (n, hour) =>
          `<rect x="${left + hour * cell + 1}" y="${y + 1}" width="${cell - 2}" height="${cell - 2}" rx="3" fill="${getHourHeatColor(n, highest, false)}"><title>${cellText(day, hour, n)}</title></rect>` +
          (n ? `<text x="${left + hour * cell + cell / 2}" y="${y + cell / 2 + 4}" text-anchor="middle" class="cell">${n}</text>` : ''),
      )
      .join('');
    return `<text x="0" y="${y + cell / 2 + 4}" class="axis">${WEEKDAYS[day].slice(0, 3)}</text>${cells}`;
  });
  return `<svg class="chart" viewBox="0 0 ${left + 24 * cell + 16} ${top + 7 * cell}" role="img" aria-label="Detections by weekday and hour">
      ${hours}${rows.join('')}
    </svg>`;
}

function moodSection(patterns: Patterns): string {
  const figures = patterns.figures.length
    ? `<ul>${patterns.figures.map((f) => `<li>${f.emoji ? f.emoji + ' ' : ''}${escapeHtml(figureText(f))}</li>`).join('')}</ul>`
    : `<p class="muted">${TOO_LITTLE_DATA}</p>`;
  const cluster = patterns.cluster
    ? `<p>${clusterText(patterns.cluster)}</p><p class="muted">${clusterMoodsText(patterns.cluster)}</p>`
    : '';
  return `${figures}${cluster}<p class="footnote">${NOT_A_CAUSE}</p>`;
}

function notesSection(notes: readonly JournalEntry[]): string {
  if (!notes.length) return '<h2>Journal notes</h2><p class="muted">No reflections this week.</p>';
  const items = notes.map((e) => {
    const tags = e.tags.length ? ` · ${e.tags.map(escapeHtml).join(', ')}` : '';
    const note = e.note ? `<p class="note">${escapeHtml(e.note)}</p>` : '';
    return `<div class="reflection"><p><strong>${getMoodEmoji(e.mood)} ${escapeHtml(getMoodLabel(e.mood))}</strong>${tags}</p><p class="muted">${dateTime(e.date)}</p>${note}</div>`;
  });
  return `<h2>Journal notes</h2>${items.join('')}`;
}

const STYLE = `
    :root { color-scheme: light; }
    body { font-family: 'Inter', 'Helvetica Neue', Arial, sans-serif; margin: 0; padding: 32px; background: #ffffff; color: #0f172a; }
    h1 { margin: 0 0 4px; font-size: 24px; }
    h2 { margin: 28px 0 10px; font-size: 17px; }
    .subtitle, .muted { color: #475569; }
    .subtitle { margin: 0 0 20px; }
    .total { font-size: 40px; font-weight: 700; margin: 0; }
    .total span { font-size: 16px; font-weight: 500; color: #475569; }
    .days { display: grid; grid-template-columns: repeat(7, 1fr); gap: 6px; }
    .day { border: 1px solid #e2e8f0; border-radius: 8px; padding: 6px; text-align: center; font-size: 12px; }
    .day strong { display: block; font-size: 18px; }
    .chart { width: 100%; height: auto; font-size: 11px; }
    .chart .axis { fill: #475569; font-size: 11px; }
    .chart .value { fill: #0f172a; font-size: 12px; font-weight: 600; }
    .chart .cell { fill: #0f172a; font-size: 10px; }
    ul { padding-left: 20px; }
    li { margin: 4px 0; }
    .footnote { color: #64748b; font-size: 12px; }
    .reflection { border-top: 1px solid #e2e8f0; padding: 8px 0; page-break-inside: avoid; }
    .reflection p { margin: 2px 0; }
    .note { white-space: pre-wrap; line-height: 1.5; }
    section { page-break-inside: avoid; }
    @media print { body { padding: 0; } }`;

/** The whole report; the same data gives the same document. */
export function buildWeeklyReport(data: WeeklyReportData): string {
  const range = weekRangeText(data.weekStart, data.weekEnd);
  const days = data.days
    .map((d) => `<div class="day">${d.shortName}<strong>${count(d.count)}</strong></div>`)
    .join('');
  return `<!DOCTYPE html>
<html lang="en">
  <head>
    <meta charset="utf-8">
    <title>Morvo weekly report: ${range}</title>
    <style>${STYLE}
    </style>
  </head>
  <body>
    <h1>Weekly report</h1>
    <p class="subtitle">${range}</p>
    <section>
      <p class="total">${count(data.total)} <span>${data.total === 1 ? 'detection' : 'detections'}</span></p>
      <p class="muted">${changeText(data.total, data.previousTotal)}</p>
      ${data.leftOut ? `<p class="muted">${escapeHtml(data.leftOut)}</p>` : ''}
      <div class="days">${days}</div>
    </section>
    <section>
      <h2>The last ${data.weeks.length} weeks</h2>
      ${weeksChart(data.weeks)}
    </section>
    <section>
      <h2>Week by hour</h2>
      ${heatMap(data.grid)}
    </section>
    <section>
      <h2>Moods and detections</h2>
      ${moodSection(data.patterns)}
    </section>
    ${data.notes ? notesSection(data.notes) : ''}
  </body>
</html>
`;
}
