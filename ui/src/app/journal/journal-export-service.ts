import { Injectable, inject } from '@angular/core';
import { BackendService, inDesktopShell } from '../core/backend-service';
import { downloadDocument } from '../core/document-download';
import { formatDate, zeroPad } from '../core/local-dates';
import { JournalEntry, TimeOfDaySlot, timeOfDaySlot } from './journal-service';
import { dateTime, shortDate, timeOfDay } from './journal-dates';
import { getMoodEmoji, getMoodLabel } from './moods';

export interface ExportOutcome {
  /** The written file's full path, or the bare file name of a download. */
  path: string;
  savedByBackend: boolean;
}

const STYLE = `
    :root { color-scheme: light; }
    body { font-family: 'Inter', 'Helvetica Neue', Arial, sans-serif; margin: 0; padding: 32px; background: #f9fafb; color: #0f172a; }
    h1 { margin: 0 0 8px; font-size: 24px; }
    .subtitle { margin: 0 0 24px; color: #475569; }
    .entry { background: #ffffff; border: 1px solid #e2e8f0; border-radius: 12px; padding: 16px; margin-bottom: 12px; box-shadow: 0 2px 6px rgba(0, 0, 0, 0.04); page-break-inside: avoid; }
    .entry-header { display: flex; justify-content: space-between; gap: 12px; flex-wrap: wrap; margin-bottom: 8px; color: #475569; font-size: 13px; }
    .entry-title { display: flex; align-items: center; gap: 8px; font-weight: 600; font-size: 16px; margin: 0 0 8px; }
    .pill { display: inline-flex; align-items: center; gap: 6px; background: #eef2ff; color: #312e81; padding: 6px 10px; border-radius: 999px; font-size: 12px; font-weight: 600; }
    .tags { display: flex; flex-wrap: wrap; gap: 8px; margin: 8px 0; }
    .tag { background: #f1f5f9; color: #0f172a; padding: 4px 8px; border-radius: 999px; font-size: 12px; }
    .note { margin: 8px 0; line-height: 1.5; white-space: pre-wrap; }
    .meta { color: #64748b; font-size: 12px; margin-top: 6px; }
    @media print {
      body { background: white; }
      .entry { box-shadow: none; }
    }`;

/** User text as inert HTML text. */
export function escapeHtml(text: string): string {
  return text
    .replaceAll('&', '&amp;')
    .replaceAll('<', '&lt;')
    .replaceAll('>', '&gt;')
    .replaceAll('"', '&quot;')
    .replaceAll("'", '&#39;');
}

const EXPORT_SLOT_LABELS: Record<TimeOfDaySlot, string> = {
  morning: 'Morning (5AM - 12PM)',
  afternoon: 'Afternoon (12PM - 5PM)',
  evening: 'Evening (5PM - 10PM)',
  night: 'Night (10PM - 5AM)',
};

/** The time-of-day label of a moment, as the export writes it (the insights' slots, spaced). */
export function exportTimeOfDayLabel(date: Date): string {
  return EXPORT_SLOT_LABELS[timeOfDaySlot(date.getHours())];
}

/** morvo-reflections-YYYY-MM-DD_HH-MM.html for a local moment. */
export function exportFileName(now: Date): string {
  return `morvo-reflections-${formatDate(now)}_${zeroPad(now.getHours())}-${zeroPad(now.getMinutes())}.html`;
}

function entryArticle(entry: JournalEntry): string {
  const tags = entry.tags.length
    ? entry.tags.map((tag) => `<span class="tag">${escapeHtml(tag)}</span>`).join('')
    : '<span class="tag" style="opacity:0.7;">No tags</span>';
  const note = entry.note ? escapeHtml(entry.note) : 'No description added.';
  const stamp = (date: Date | undefined) => (date ? dateTime(date) : 'N/A');
  return `
    <article class="entry">
      <div class="entry-header">
        <div>${shortDate(entry.date)} · ${timeOfDay(entry.date)}</div>
        <div>${exportTimeOfDayLabel(entry.date)}</div>
      </div>
      <h3 class="entry-title"><span class="pill">${getMoodEmoji(entry.mood)} ${getMoodLabel(entry.mood)}</span><span style="color:#475569; font-weight:500; font-size:13px;">Entry ID: ${escapeHtml(String(entry.id))}</span></h3>
      <div class="tags">${tags}</div>
      <div class="note"><strong>Description:</strong> ${note}</div>
      <div class="meta">Logged: ${stamp(entry.date)} · Created: ${stamp(entry.createdAt)} · Updated: ${stamp(entry.updatedAt)}</div>
    </article>`;
}

/** The print-ready document of all reflections, in the order given. */
export function buildExportDocument(entries: readonly JournalEntry[]): string {
  return `<!DOCTYPE html>
<html lang="en">
  <head>
    <meta charset="utf-8">
    <title>Journal Export</title>
    <style>${STYLE}
    </style>
  </head>
  <body>
    <h1>Journal Export</h1>
    <p class="subtitle">All reflections, moods, tags, and notes in a print-ready view.</p>${entries.map(entryArticle).join('')}
  </body>
</html>
`;
}

/** Exports every reflection as one document: on the desktop through the backend, else as a download. */
@Injectable({ providedIn: 'root' })
export class JournalExportService {
  private readonly backend = inject(BackendService);

  async export(entries: readonly JournalEntry[]): Promise<ExportOutcome> {
    if (entries.length === 0) throw new Error('no-entries');
    const contents = buildExportDocument(entries);
    const filename = exportFileName(new Date());
    if (inDesktopShell()) {
      try {
        const path = await this.backend.invoke('save_reflections_export', { filename, contents });
        return { path, savedByBackend: true };
      } catch (error) {
        console.warn('[JournalExportService] Backend export failed, using a browser download instead:', error);
      }
    }
    return { path: await downloadDocument(filename, contents), savedByBackend: false };
  }
}
