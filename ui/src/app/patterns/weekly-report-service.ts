import { Injectable, inject } from '@angular/core';
import { DashboardService } from '../detection-log/dashboard-service';
import { WeeklyDigestService } from '../detection-log/weekly-digest-service';
import { BackendService, inDesktopShell } from '../core/backend-service';
import { downloadDocument } from '../core/document-download';
import { JournalService } from '../journal/journal-service';
import { DetectionMarksService } from '../marks/detection-marks-service';
import { computePatterns } from './mood-patterns';
import { weekHourGrid } from './week-hour-grid';
import { WeekTotal, WeeklyReportData, buildWeeklyReport, weeklyReportName } from './weekly-report';

/** Weeks in the report's small chart. */
export const REPORT_WEEKS = 8;

export interface ReportOutcome {
  /** The PDF's path when there is one, else the HTML document's (or the download's). */
  path: string;
  /** The HTML document beside the PDF. */
  htmlPath: string | null;
  /** Why no PDF was made, when the desktop could not make one. */
  pdfError: string | null;
  savedByBackend: boolean;
}

/** Builds the report of one calendar week and saves it to the desktop as PDF and HTML. */
@Injectable({ providedIn: 'root' })
export class WeeklyReportService {
  private readonly dashboard = inject(DashboardService);
  private readonly digests = inject(WeeklyDigestService);
  private readonly journal = inject(JournalService);
  private readonly marks = inject(DetectionMarksService);
  private readonly backend = inject(BackendService);

  /**
   * The report's figures for the week `offset` weeks from this one, counted
   * as every page counts them: detections marked "not biting" left out.
   */
  async gather(offset: number, includeNotes: boolean, now = new Date()): Promise<WeeklyReportData> {
    const [logged] = await Promise.all([this.dashboard.loadLogData(), this.marks.load()]);
    const entries = this.marks.withoutMarked(logged);
    const digest = this.digests.generateWeeklyDigestForWeek(entries, offset, now);
    const previous = this.digests.getWeekRangeWithOffset(offset - 1, now);
    const weeks: WeekTotal[] = [];
    for (let k = offset - REPORT_WEEKS + 1; k <= offset; k++) {
      const { start, end } = this.digests.getWeekRangeWithOffset(k, now);
      weeks.push({ start, count: entries.filter((e) => e.timestamp >= start && e.timestamp <= end).length });
    }
    // Days still to come are not counted as days without detections.
    const last = digest.weekEnd < now ? digest.weekEnd : now;
    const range = { start: digest.weekStart, last };
    const reflections = await this.journal.getEntries(digest.weekStart, digest.weekEnd);
    return {
      weekStart: digest.weekStart,
      weekEnd: digest.weekEnd,
      total: digest.totalIncidents,
      leftOut: this.marks.leftOutAmong(
        logged.filter((e) => e.timestamp >= digest.weekStart && e.timestamp <= digest.weekEnd),
      ),
      previousTotal: entries.filter((e) => e.timestamp >= previous.start && e.timestamp <= previous.end).length,
      days: digest.dailyBreakdown,
      weeks,
      grid: weekHourGrid(entries, range),
      patterns: computePatterns(entries, reflections, range),
      notes: includeNotes ? reflections.reverse() : null,
    };
  }

  async save(offset: number, includeNotes: boolean): Promise<ReportOutcome> {
    const now = new Date();
    const contents = buildWeeklyReport(await this.gather(offset, includeNotes, now));
    const name = weeklyReportName(now);
    if (inDesktopShell()) {
      try {
        const saved = await this.backend.invoke('save_weekly_report', { name, contents });
        return { path: saved.pdf ?? saved.html, htmlPath: saved.html, pdfError: saved.pdfError, savedByBackend: true };
      } catch (error) {
        console.warn('[WeeklyReportService] Saving to the desktop failed, using a download instead:', error);
      }
    }
    const path = await downloadDocument(`${name}.html`, contents);
    return { path, htmlPath: null, pdfError: null, savedByBackend: false };
  }
}
