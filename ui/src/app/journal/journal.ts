import { Component, Injector, OnInit, computed, inject, signal, viewChild } from '@angular/core';
import { AlertDialogService } from '../core/alert-dialog-service';
import { focusAfterRender } from '../core/focus';
import { BookOpen, DownloadCloud, LucideAngularModule } from 'lucide-angular';
import { ToastService } from '../core/toast-service';
import { Card } from '../layout/card';
import { PageLayout } from '../layout/page-layout';
import { InsightsCards } from './insights-cards';
import { JournalEntryForm } from './journal-entry-form';
import { JournalExportService } from './journal-export-service';
import { EntryInput, JournalEntry, JournalInsights, JournalService } from './journal-service';
import { timeOfDay } from './journal-dates';
import { getMoodEmoji } from './moods';
import { ReflectionDetailModal } from './reflection-detail-modal';
import { ReflectionItem } from './reflection-item';
import { saveFailureText } from './save-failure';

/** Today's reflection, the last 30 days' insights and every past reflection. */
@Component({
  selector: 'app-journal',
  imports: [
    PageLayout, Card, LucideAngularModule, JournalEntryForm, InsightsCards, ReflectionItem, ReflectionDetailModal,
  ],
  templateUrl: './journal.html',
  styleUrl: './journal.css',
})
export class Journal implements OnInit {
  private readonly journal = inject(JournalService);
  private readonly dialogs = inject(AlertDialogService);
  private readonly exporter = inject(JournalExportService);
  private readonly toasts = inject(ToastService);
  private readonly injector = inject(Injector);
  private readonly form = viewChild(JournalEntryForm);

  protected readonly icons = { BookOpen, DownloadCloud };
  protected readonly todayEntry = signal<JournalEntry | null>(null);
  protected readonly isLoadingToday = signal(false);
  protected readonly entries = signal<JournalEntry[]>([]);
  protected readonly isLoadingEntries = signal(false);
  protected readonly insights = signal<JournalInsights | null>(null);
  protected readonly isLoadingInsights = signal(false);
  protected readonly selectedEntry = signal<JournalEntry | null>(null);
  protected readonly showDetailModal = signal(false);
  protected readonly isExporting = signal(false);

  protected readonly todayEmoji = computed(() => getMoodEmoji(this.todayEntry()?.mood ?? ''));
  protected readonly todayTime = computed(() => timeOfDay(this.todayEntry()?.date));
  protected readonly entriesSubtitle = computed(() => `${this.entries().length} entries`);

  ngOnInit(): void {
    void this.loadAll();
  }

  protected async loadAll(): Promise<void> {
    await Promise.all([this.loadToday(), this.loadEntries(), this.loadInsights()]);
  }

  protected async onSubmitted(input: EntryInput): Promise<void> {
    try {
      await this.journal.createEntry(input);
      this.form()?.onSaveSuccess();
      await this.loadAll();
      // The form gave way to the saved reflection, which takes the focus.
      focusAfterRender(this.injector, '[data-testid="today-saved"]');
    } catch (error) {
      console.error('Error saving reflection:', error);
      this.form()?.onSaveError();
      await this.dialogs.alert(saveFailureText('Failed to save reflection. Please try again.', error));
    }
  }

  protected open(entry: JournalEntry): void {
    this.selectedEntry.set(entry);
    this.showDetailModal.set(true);
  }

  /** The dialog and its reflection are gone: the focus goes to the list, or to the form. */
  protected async onDeleted(): Promise<void> {
    await this.loadAll();
    focusAfterRender(this.injector, 'app-reflection-item', 'app-mood-picker button', 'app-journal .export');
  }

  protected closeDetail(): void {
    this.selectedEntry.set(null);
    this.showDetailModal.set(false);
  }

  protected async exportReflections(): Promise<void> {
    this.isExporting.set(true);
    try {
      const entries = await this.journal.getEntries();
      if (entries.length === 0) {
        await this.dialogs.alert('No journal entries to export yet.');
        return;
      }
      const outcome = await this.exporter.export(entries);
      this.toasts.success(`Reflections saved to ${outcome.savedByBackend ? outcome.path : 'your downloads folder'}`);
    } catch (error) {
      console.error('Error exporting journal entries:', error);
      await this.dialogs.alert('Failed to export your journal. Please try again.');
    } finally {
      this.isExporting.set(false);
    }
  }

  private async loadToday(): Promise<void> {
    this.isLoadingToday.set(true);
    try {
      this.todayEntry.set(await this.journal.getTodayEntry());
    } catch (error) {
      console.error('Error loading today entry:', error);
    } finally {
      this.isLoadingToday.set(false);
    }
  }

  private async loadEntries(): Promise<void> {
    this.isLoadingEntries.set(true);
    try {
      this.entries.set(await this.journal.getEntries());
    } catch (error) {
      console.error('Error loading entries:', error);
    } finally {
      this.isLoadingEntries.set(false);
    }
  }

  private async loadInsights(): Promise<void> {
    this.isLoadingInsights.set(true);
    try {
      this.insights.set(await this.journal.getInsights(30));
    } catch (error) {
      console.error('Error loading insights:', error);
    } finally {
      this.isLoadingInsights.set(false);
    }
  }
}
