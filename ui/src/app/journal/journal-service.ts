import { Injectable, inject } from '@angular/core';
import { AlertDialogService } from '../core/alert-dialog-service';
import { BackendService, inDesktopShell } from '../core/backend-service';
import { addCalendarDays, startOfDay } from '../core/local-dates';
import { MOODS, MoodType, moodValue, normalizeMood } from './moods';
import { JournalSaveError, plainSaveReason } from './save-failure';

/** One reflection. Fields the program does not know are kept as they were stored. */
export interface JournalEntry {
  id: string;
  date: Date;
  mood: MoodType;
  tags: string[];
  note?: string;
  createdAt: Date;
  updatedAt?: Date;
  [unknownField: string]: unknown;
}

export interface EntryInput {
  mood: MoodType;
  tags?: string[];
  note?: string;
  date?: Date;
}

export type EntryChanges = Partial<Pick<JournalEntry, 'mood' | 'tags' | 'note'>>;

export interface EmotionFigure {
  mood: MoodType;
  label: string;
  emoji: string;
  count: number;
  percentage: number;
}

export interface TagFigure {
  tag: string;
  count: number;
  percentage: number;
  averageMoodScore: number;
}

export interface JournalInsights {
  topEmotions: EmotionFigure[];
  commonTags: TagFigure[];
  timeOfDayAnalysis: {
    morningMood: number;
    afternoonMood: number;
    eveningMood: number;
    nightMood: number;
    mostCommonTime: string;
  };
  totalEntries: number;
}

export const JOURNAL_KEY = 'morvo_journal_entries';
/** Where an unreadable stored journal is set aside, with the time it was found. */
export const UNREADABLE_JOURNAL_KEY_PREFIX = 'morvo_journal_entries_unreadable_';

const DATE_FIELDS = ['date', 'createdAt', 'updatedAt'] as const;

export type TimeOfDaySlot = 'morning' | 'afternoon' | 'evening' | 'night';
const SLOTS: { slot: TimeOfDaySlot; label: string }[] = [
  { slot: 'morning', label: 'Morning (5AM-12PM)' },
  { slot: 'afternoon', label: 'Afternoon (12PM-5PM)' },
  { slot: 'evening', label: 'Evening (5PM-10PM)' },
  { slot: 'night', label: 'Night (10PM-5AM)' },
];

/** The time-of-day slot of a local hour. */
export function timeOfDaySlot(hour: number): TimeOfDaySlot {
  if (hour >= 5 && hour <= 11) return 'morning';
  if (hour >= 12 && hour <= 16) return 'afternoon';
  if (hour >= 17 && hour <= 21) return 'evening';
  return 'night';
}

const percent = (count: number, total: number) => Math.round((count / total) * 100);
const oneDecimal = (value: number) => Math.round(value * 10) / 10;
/** Time of a date for ordering; a date that did not parse sorts as the oldest. */
const timeOf = (date: Date) => (Number.isNaN(date.getTime()) ? -Infinity : date.getTime());

/** The words that tell the user an unreadable journal was kept aside, and where. */
export function setAsideNotice(path: string): string {
  return `Your earlier journal could not be read, so it was kept as it was in ${path}. New reflections are saved as usual.`;
}

/** The later of two stored timestamps (ISO text), or of none. */
const stamp = (item: Record<string, unknown>) => {
  const time = Date.parse(String(item['updatedAt'] ?? item['createdAt'] ?? ''));
  return Number.isNaN(time) ? -Infinity : time;
};
const isRecord = (item: unknown): item is Record<string, unknown> =>
  item !== null && typeof item === 'object' && !Array.isArray(item);

/**
 * The journal from local storage with what only the copy on disk holds put
 * back: entries it lacks (appended in the copy's order) and later versions
 * of entries it has. Without a local journal the copy is taken as it is;
 * with nothing to put back, the local journal itself is returned.
 */
export function mergeJournals(local: unknown[] | null, disk: unknown[] | null): unknown[] {
  if (!disk) return local ?? [];
  if (!local || local.length === 0) return disk;
  let merged = local;
  const indexById = new Map<unknown, number>();
  local.forEach((item, i) => isRecord(item) && indexById.set(item['id'], i));
  const put = (item: unknown, at = merged.length) => {
    if (merged === local) merged = [...local];
    merged[at] = item;
  };
  for (const item of disk) {
    if (!isRecord(item) || typeof item['id'] !== 'string') continue;
    const at = indexById.get(item['id']);
    if (at === undefined) put(item);
    else if (stamp(item) > stamp(merged[at] as Record<string, unknown>)) put(item, at);
  }
  return merged;
}

/**
 * The journal: all reflections, kept in local storage under one key and, in
 * the desktop shell, in a file that the backend writes to disk before a save
 * is reported (a save the file refused fails with a JournalSaveError).
 * Operations run one at a time, in the order they were called.
 */
@Injectable({ providedIn: 'root' })
export class JournalService {
  private readonly backend = inject(BackendService);
  private readonly dialogs = inject(AlertDialogService);
  private entries: JournalEntry[] = [];
  /** Stored date values that did not parse, kept to be written back unchanged. */
  private readonly unparsedDates = new WeakMap<JournalEntry, Record<string, unknown>>();
  /** Array items that are not entries at all: written back in place, never shown. */
  private readonly foreign = new Map<number, unknown>();
  private loaded: Promise<void> | null = null;
  /** The last operation queued: the next one starts when it ends. */
  private tail: Promise<unknown> = Promise.resolve();
  /** An unreadable stored value that could not be set aside: saving would destroy it. */
  private blockedBy: Error | null = null;
  /** In the shell, with a journal file that could be read (or none yet): saves go there too. */
  private fileWritable = false;

  createEntry(input: EntryInput): Promise<JournalEntry> {
    return this.exclusive(async () => {
      const now = new Date();
      const entry: JournalEntry = {
        id: `${now.getTime()}-${Math.random().toString(36).substring(2, 11)}`,
        date: input.date ?? now,
        mood: input.mood,
        tags: [...(input.tags ?? [])],
        ...(input.note !== undefined ? { note: input.note } : {}),
        createdAt: now,
        updatedAt: now,
      };
      this.entries.push(entry);
      await this.saveOrUndo(() => this.entries.splice(this.entries.indexOf(entry), 1));
      return entry;
    });
  }

  /** Entries from..to (inclusive), newest first; equal dates keep stored order. */
  getEntries(from?: Date, to?: Date): Promise<JournalEntry[]> {
    return this.exclusive(() =>
      this.entries
        .filter((e) => (!from || timeOf(e.date) >= from.getTime()) && (!to || timeOf(e.date) <= to.getTime()))
        .map((e) => ({ ...e }))
        .sort((a, b) => timeOf(b.date) - timeOf(a.date)),
    );
  }

  /** The first entry in stored order dated today. */
  getTodayEntry(): Promise<JournalEntry | null> {
    return this.exclusive(() => {
      const now = new Date();
      const start = startOfDay(now).getTime();
      const end = startOfDay(now, 1).getTime();
      const entry = this.entries.find((e) => timeOf(e.date) >= start && timeOf(e.date) < end);
      return entry ? { ...entry } : null;
    });
  }

  updateEntry(id: string, changes: EntryChanges): Promise<JournalEntry> {
    return this.exclusive(async () => {
      const index = this.entries.findIndex((e) => e.id === id);
      if (index < 0) throw new Error('Entry not found');
      const previous = this.entries[index];
      const entry: JournalEntry = { ...previous };
      for (const [key, value] of Object.entries(changes)) {
        if (value === undefined) delete entry[key];
        else entry[key] = Array.isArray(value) ? [...value] : value;
      }
      entry.updatedAt = new Date();
      const unparsed = this.unparsedDates.get(previous);
      if (unparsed) this.unparsedDates.set(entry, unparsed);
      this.entries[index] = entry;
      await this.saveOrUndo(() => (this.entries[index] = previous));
      return { ...entry };
    });
  }

  deleteEntry(id: string): Promise<void> {
    return this.exclusive(async () => {
      const index = this.entries.findIndex((e) => e.id === id);
      if (index < 0) throw new Error('Entry not found');
      const [removed] = this.entries.splice(index, 1);
      await this.saveOrUndo(() => this.entries.splice(index, 0, removed));
    });
  }

  getInsights(days = 30): Promise<JournalInsights> {
    return this.exclusive(() => this.insightsOver(days));
  }

  private insightsOver(days: number): JournalInsights {
    const cutoff = addCalendarDays(new Date(), -days);
    const window = this.entries.filter((e) => timeOf(e.date) >= cutoff.getTime());
    const total = window.length;
    if (total === 0) {
      return {
        topEmotions: [],
        commonTags: [],
        timeOfDayAnalysis: { morningMood: 0, afternoonMood: 0, eveningMood: 0, nightMood: 0, mostCommonTime: 'N/A' },
        totalEntries: 0,
      };
    }

    const moodCounts = new Map<string, number>();
    const tags = new Map<string, { count: number; moodTotal: number }>();
    const slots = new Map<TimeOfDaySlot, { count: number; moodTotal: number }>(SLOTS.map(({ slot }) => [slot, { count: 0, moodTotal: 0 }]));
    for (const entry of window) {
      const value = moodValue(entry.mood);
      moodCounts.set(entry.mood, (moodCounts.get(entry.mood) ?? 0) + 1);
      for (const tag of entry.tags) {
        const figure = tags.get(tag) ?? { count: 0, moodTotal: 0 };
        figure.count++;
        figure.moodTotal += value;
        tags.set(tag, figure);
      }
      const slot = slots.get(timeOfDaySlot(entry.date.getHours()))!;
      slot.count++;
      slot.moodTotal += value;
    }

    // Array.prototype.sort is stable: equal counts keep catalogue or first-appearance order.
    const topEmotions = MOODS.filter((m) => moodCounts.has(m.type))
      .map((m) => {
        const count = moodCounts.get(m.type)!;
        return { mood: m.type, label: m.label, emoji: m.emoji, count, percentage: percent(count, total) };
      })
      .sort((a, b) => b.count - a.count);
    const commonTags = [...tags.entries()]
      .map(([tag, f]) => ({
        tag,
        count: f.count,
        percentage: percent(f.count, total),
        averageMoodScore: oneDecimal(f.moodTotal / f.count),
      }))
      .sort((a, b) => b.count - a.count);
    const average = (slot: TimeOfDaySlot) => {
      const s = slots.get(slot)!;
      return s.count ? oneDecimal(s.moodTotal / s.count) : 0;
    };
    let busiest = SLOTS[0];
    for (const candidate of SLOTS) if (slots.get(candidate.slot)!.count > slots.get(busiest.slot)!.count) busiest = candidate;

    return {
      topEmotions,
      commonTags,
      timeOfDayAnalysis: {
        morningMood: average('morning'),
        afternoonMood: average('afternoon'),
        eveningMood: average('evening'),
        nightMood: average('night'),
        mostCommonTime: busiest.label,
      },
      totalEntries: total,
    };
  }

  /** Runs one operation after the journal is loaded and every earlier operation has ended. */
  private exclusive<T>(operation: () => T | Promise<T>): Promise<T> {
    const run = this.tail.then(() => this.ensureLoaded()).then(operation);
    this.tail = run.catch(() => undefined);
    return run;
  }

  private ensureLoaded(): Promise<void> {
    this.loaded ??= this.load();
    return this.loaded;
  }

  private async load(): Promise<void> {
    const stored = localStorage.getItem(JOURNAL_KEY);
    const local = stored === null ? null : await this.readLocal(stored);
    const disk = inDesktopShell() ? await this.readDisk() : null;
    const items = mergeJournals(local, disk);
    items.forEach((item, index) => {
      if (isRecord(item)) this.entries.push(this.fromStored(item));
      else this.foreign.set(index, item);
    });
    // Put back into local storage what only the copy on disk held.
    if (disk && items !== local) {
      try {
        await this.save();
      } catch (error) {
        console.error('[JournalService] The recovered journal could not be saved again:', error);
      }
    }
  }

  /** The stored items, or null when the stored value is unreadable (and then set aside). */
  private async readLocal(stored: string): Promise<unknown[] | null> {
    try {
      const items: unknown = JSON.parse(stored);
      if (!Array.isArray(items)) throw new Error('the stored journal is not a list');
      return items;
    } catch (error) {
      console.error('Error loading journal entries:', error);
      await this.setAside(stored);
      return null;
    }
  }

  /**
   * Keeps an unreadable journal where no save replaces it: in a file of its
   * own on disk (then local storage may let it go), else under a key of its
   * own; when neither works, saving is blocked.
   */
  private async setAside(stored: string): Promise<void> {
    if (inDesktopShell()) {
      try {
        const path = await this.backend.invoke('set_aside_journal', { contents: stored });
        localStorage.removeItem(JOURNAL_KEY);
        this.tellSetAside(path);
        return;
      } catch (error) {
        console.error('[JournalService] The unreadable journal could not be kept on disk:', error);
      }
    }
    const key = UNREADABLE_JOURNAL_KEY_PREFIX + new Date().toISOString();
    try {
      localStorage.setItem(key, stored);
      localStorage.removeItem(JOURNAL_KEY);
      console.warn(`[JournalService] The stored journal could not be read; it was kept under "${key}"`);
    } catch (error) {
      console.error('[JournalService] The unreadable journal could not be set aside; saving is blocked:', error);
      this.blockedBy = new Error('The stored journal could not be read or set aside');
    }
  }

  /**
   * The items of the journal file, or null without one. A file that cannot be
   * read is moved aside; one that cannot be moved is never written over.
   */
  private async readDisk(): Promise<unknown[] | null> {
    let text: string | null;
    try {
      text = await this.backend.invoke('read_journal');
    } catch (error) {
      console.error('[JournalService] The journal file could not be read:', error);
      text = '';
    }
    if (text === null) {
      this.fileWritable = true;
      return null;
    }
    try {
      const items: unknown = JSON.parse(text);
      if (!Array.isArray(items)) throw new Error('the journal file is not a list');
      this.fileWritable = true;
      return items;
    } catch (error) {
      if (text) console.error('[JournalService] The journal file could not be read:', error);
    }
    try {
      this.tellSetAside(await this.backend.invoke('set_aside_journal', {}));
      this.fileWritable = true;
    } catch (error) {
      console.error('[JournalService] The unreadable journal file could not be set aside; it is left as it is:', error);
    }
    return null;
  }

  private tellSetAside(path: string): void {
    console.warn(`[JournalService] An unreadable journal was kept at ${path}`);
    void this.dialogs.alert(setAsideNotice(path));
  }

  private fromStored(item: object): JournalEntry {
    const raw = item as Record<string, unknown>;
    const entry = { ...raw } as JournalEntry;
    entry.mood = normalizeMood(raw['mood']);
    entry.tags = Array.isArray(raw['tags']) ? raw['tags'].filter((t): t is string => typeof t === 'string') : [];
    if (typeof raw['note'] !== 'string') delete entry.note;
    const unparsed: Record<string, unknown> = {};
    for (const field of DATE_FIELDS) {
      const value = raw[field];
      if (field === 'updatedAt' && (value === undefined || value === null || value === '')) {
        delete entry.updatedAt;
        continue;
      }
      const date = new Date(typeof value === 'string' || typeof value === 'number' ? value : NaN);
      entry[field] = date;
      if (Number.isNaN(date.getTime())) unparsed[field] = value;
    }
    if (Object.keys(unparsed).length) this.unparsedDates.set(entry, unparsed);
    return entry;
  }

  private toStored(entry: JournalEntry): Record<string, unknown> {
    const unparsed = this.unparsedDates.get(entry) ?? {};
    const stored: Record<string, unknown> = { ...entry };
    for (const field of DATE_FIELDS) {
      const date = entry[field];
      if (date === undefined) continue;
      stored[field] = field in unparsed && Number.isNaN(date.getTime()) ? unparsed[field] : date.toISOString();
    }
    return stored;
  }

  /**
   * Saves, or takes the change back when the save fails: the caller shows the
   * failure, and a retry must not apply the change a second time.
   */
  private async saveOrUndo(undo: () => void): Promise<void> {
    try {
      await this.save();
    } catch (error) {
      undo();
      throw error;
    }
  }

  /**
   * In the shell, saved once the journal file is on disk: local storage is
   * written later by the web view and a write it cannot make is dropped
   * silently, so only the file is proof. Local storage follows the file and
   * is left as it was when the file refused the change, so that a retry
   * saves it once. Without the file, saved when local storage took it.
   */
  private async save(): Promise<void> {
    try {
      if (this.blockedBy) throw this.blockedBy;
      const items: unknown[] = this.entries.map((e) => this.toStored(e));
      for (const [index, item] of [...this.foreign.entries()].sort((a, b) => a[0] - b[0])) {
        items.splice(Math.min(index, items.length), 0, item);
      }
      const text = JSON.stringify(items);
      if (!this.fileWritable) {
        localStorage.setItem(JOURNAL_KEY, text);
        return;
      }
      try {
        await this.backend.invoke('save_journal', { contents: text });
      } catch (error) {
        throw new JournalSaveError(plainSaveReason(error));
      }
      try {
        localStorage.setItem(JOURNAL_KEY, text);
      } catch (error) {
        console.error('[JournalService] Local storage did not take the change; the journal file holds it:', error);
      }
    } catch (error) {
      console.error('Error saving journal entries:', error);
      throw error;
    }
  }
}
