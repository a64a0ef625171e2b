import { TestBed } from '@angular/core/testing';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AlertDialogService } from '../core/alert-dialog-service';
import { FakeIpc } from '../testing/fake-ipc';
import { JOURNAL_KEY, JournalEntry, JournalService, UNREADABLE_JOURNAL_KEY_PREFIX, setAsideNotice } from './journal-service';
import { normalizeMood } from './moods';
import { JournalSaveError, plainSaveReason, saveFailureText } from './save-failure';

// Thursday 13 March 2025, 10:00 local time.
const NOW = new Date(2025, 2, 13, 10, 0);
const at = (day: number, hour: number, minute = 0) => new Date(2025, 2, day, hour, minute);
const stored = (entries: unknown[]) => localStorage.setItem(JOURNAL_KEY, JSON.stringify(entries));
const storedItems = () => JSON.parse(localStorage.getItem(JOURNAL_KEY) ?? 'null');
const item = (id: string, date: Date, mood: string, extra: object = {}) => ({
  id,
  date: date.toISOString(),
  mood,
  tags: [],
  createdAt: date.toISOString(),
  updatedAt: date.toISOString(),
  ...extra,
});

describe('normalizeMood', () => {
  it.each([
    ['angry', 'angry'],
    ['happy', 'happy'],
    ['very-happy', 'happy'],
    ['neutral', 'surprised'],
    ['sad', 'sad'],
    ['very-sad', 'bad'],
    ['ecstatic', 'bad'],
    [undefined, 'bad'],
    ['toString', 'bad'],
  ])('%s is %s', (value, mood) => expect(normalizeMood(value)).toBe(mood));
});

describe('JournalService', () => {
  beforeEach(() => {
    vi.useFakeTimers({ now: NOW });
    localStorage.clear();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    vi.spyOn(console, 'warn').mockImplementation(() => {});
  });

  afterEach(() => {
    TestBed.resetTestingModule();
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  const service = () => TestBed.inject(JournalService);

  it('starts empty without a stored journal', async () => {
    const journal = service();
    expect(await journal.getEntries()).toEqual([]);
    expect(await journal.getTodayEntry()).toBeNull();
    expect(await journal.getInsights()).toEqual({
      topEmotions: [],
      commonTags: [],
      timeOfDayAnalysis: { morningMood: 0, afternoonMood: 0, eveningMood: 0, nightMood: 0, mostCommonTime: 'N/A' },
      totalEntries: 0,
    });
  });

  it('creates entries in stored order, lists them newest first, and writes ISO timestamps', async () => {
    const journal = service();
    const first = await journal.createEntry({ mood: 'happy', tags: ['Proud'], note: 'walked' });
    const second = await journal.createEntry({ mood: 'sad', date: at(12, 9) });
    const third = await journal.createEntry({ mood: 'bad' });
    expect(first.id).toMatch(/^\d+-[0-9a-z]{1,9}$/);
    expect((await journal.getEntries()).map((e) => e.id)).toEqual([first.id, third.id, second.id]);
    expect((await journal.getTodayEntry())?.id).toBe(first.id);
    const items = storedItems();
    expect(Object.keys(items[0])).toEqual(['id', 'date', 'mood', 'tags', 'note', 'createdAt', 'updatedAt']);
    expect(items[0].date).toBe(NOW.toISOString());
    expect(items[1].tags).toEqual([]);
    expect('note' in items[1]).toBe(false);
    expect((await journal.getEntries(at(12, 0), at(12, 23))).map((e) => e.id)).toEqual([second.id]);
  });

  it('loads legacy moods, keeps unknown fields and unparsable dates, and writes them back', async () => {
    stored([
      item('a', at(11, 9), 'neutral', { weather: 'rain' }),
      { id: 'b', date: 'sometime', mood: 'very-sad', tags: ['Tired'], createdAt: at(10, 8).toISOString() },
      42,
      item('c', at(12, 9), 'angry'),
    ]);
    const journal = service();
    const entries = await journal.getEntries();
    expect(entries.map((e) => [e.id, e.mood])).toEqual([['c', 'angry'], ['a', 'surprised'], ['b', 'bad']]);
    expect(entries[1]['weather']).toBe('rain');
    expect('updatedAt' in entries[2]).toBe(false);

    await journal.updateEntry('c', { mood: 'happy', tags: [], note: undefined });
    const items = storedItems();
    expect(items).toHaveLength(4);
    expect(items[0]).toMatchObject({ id: 'a', mood: 'surprised', weather: 'rain' });
    expect(items[1]).toEqual({ id: 'b', date: 'sometime', mood: 'bad', tags: ['Tired'], createdAt: at(10, 8).toISOString() });
    expect(items[2]).toBe(42);
    expect(items[3].mood).toBe('happy');
  });

  it.each([['not json'], ['{"id": 1}']])('sets an unreadable journal (%s) aside before anything replaces it', async (text) => {
    localStorage.setItem(JOURNAL_KEY, text);
    const journal = service();
    expect(await journal.getEntries()).toEqual([]);
    expect(console.error).toHaveBeenCalledWith('Error loading journal entries:', expect.anything());
    await journal.createEntry({ mood: 'happy' });
    const kept = Object.keys(localStorage).filter((k) => k.startsWith(UNREADABLE_JOURNAL_KEY_PREFIX));
    expect(kept).toHaveLength(1);
    expect(localStorage.getItem(kept[0])).toBe(text);
    expect(storedItems()).toHaveLength(1);
  });

  it('refuses to save over an unreadable journal it could not set aside', async () => {
    localStorage.setItem(JOURNAL_KEY, 'not json');
    const setItem = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    });
    const journal = service();
    await expect(journal.createEntry({ mood: 'happy' })).rejects.toThrow();
    setItem.mockRestore();
    await expect(journal.createEntry({ mood: 'happy' })).rejects.toThrow();
    expect(localStorage.getItem(JOURNAL_KEY)).toBe('not json');
  });

  it('takes a change back when saving fails, so a retry applies it once', async () => {
    const journal = service();
    const kept = await journal.createEntry({ mood: 'happy', note: 'kept' });
    const quotaFull = () =>
      vi.spyOn(Storage.prototype, 'setItem').mockImplementationOnce(() => {
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      });
    const failures: [string, () => Promise<unknown>][] = [
      ['create', () => journal.createEntry({ mood: 'sad' })],
      ['update', () => journal.updateEntry(kept.id, { mood: 'angry', note: undefined })],
      ['delete', () => journal.deleteEntry(kept.id)],
    ];
    for (const [name, change] of failures) {
      const setItem = quotaFull();
      await expect(change(), name).rejects.toThrow('The quota has been exceeded.');
      setItem.mockRestore();
      const entries = await journal.getEntries();
      expect(entries.map((e) => [e.id, e.mood, e.note]), name).toEqual([[kept.id, 'happy', 'kept']]);
    }
    expect(console.error).toHaveBeenCalledWith('Error saving journal entries:', expect.anything());

    const retried = await journal.createEntry({ mood: 'sad' });
    expect(storedItems().map((e: JournalEntry) => e.id)).toEqual([kept.id, retried.id]);
    await journal.deleteEntry(kept.id);
    expect(storedItems().map((e: JournalEntry) => e.id)).toEqual([retried.id]);
  });

  it('updates and deletes by id, and refuses an unknown id', async () => {
    const journal = service();
    const entry = await journal.createEntry({ mood: 'happy', note: 'x' });
    vi.advanceTimersByTime(60_000);
    const updated = await journal.updateEntry(entry.id, { mood: 'sad', tags: ['Hurt'], note: undefined });
    expect(updated.note).toBeUndefined();
    expect(updated.updatedAt!.getTime()).toBe(entry.createdAt.getTime() + 60_000);
    expect(updated.date).toEqual(entry.date);
    expect('note' in storedItems()[0]).toBe(false);
    await expect(journal.updateEntry('nope', { mood: 'bad' })).rejects.toThrow('Entry not found');
    await journal.deleteEntry(entry.id);
    await expect(journal.deleteEntry(entry.id)).rejects.toThrow('Entry not found');
    expect(storedItems()).toEqual([]);
  });

  it('takes the first entry of today in stored order', async () => {
    stored([item('late', at(13, 9), 'happy'), item('early', at(13, 7), 'sad'), item('yesterday', at(12, 23, 59), 'bad')]);
    expect((await service().getTodayEntry())?.id).toBe('late');
  });

  describe('insights', () => {
    const insightsOf = async (items: unknown[]) => {
      stored(items);
      return service().getInsights(30);
    };

    it.each([
      [4, 59, 'nightMood'],
      [5, 0, 'morningMood'],
      [11, 59, 'morningMood'],
      [12, 0, 'afternoonMood'],
      [16, 59, 'afternoonMood'],
      [17, 0, 'eveningMood'],
      [21, 59, 'eveningMood'],
      [22, 0, 'nightMood'],
    ])('%i:%i falls into %s', async (hour, minute, slot) => {
      const insights = await insightsOf([item('x', at(12, hour, minute), 'happy')]);
      expect(insights.timeOfDayAnalysis).toMatchObject({ [slot]: 7 });
    });

    it('orders top emotions by count, then catalogue order, with whole percentages', async () => {
      const three = await insightsOf([item('1', at(12, 9), 'happy'), item('2', at(12, 9), 'angry'), item('3', at(12, 9), 'happy')]);
      expect(three.topEmotions.map((e) => [e.mood, e.count, e.percentage])).toEqual([['happy', 2, 67], ['angry', 1, 33]]);
      TestBed.resetTestingModule();
      const tie = await insightsOf([item('1', at(12, 9), 'happy'), item('2', at(12, 9), 'angry')]);
      expect(tie.topEmotions.map((e) => e.mood)).toEqual(['angry', 'happy']);
    });

    it('counts tags against entries, averages their mood and picks the busiest slot, earlier on ties', async () => {
      const items = [
        item('1', at(12, 8), 'angry', { tags: ['Tired', 'Mad'] }),
        item('2', at(12, 9), 'happy', { tags: ['Tired'] }),
        ...Array.from({ length: 6 }, (_, i) => item(`e${i}`, at(12, i < 2 ? 18 : 3), 'sad', { tags: i ? [] : ['Mad'] })),
      ];
      const insights = await insightsOf(items);
      expect(insights.totalEntries).toBe(8);
      expect(insights.commonTags).toEqual([
        { tag: 'Tired', count: 2, percentage: 25, averageMoodScore: 4 },
        { tag: 'Mad', count: 2, percentage: 25, averageMoodScore: 2.5 },
      ]);
      expect(insights.timeOfDayAnalysis.mostCommonTime).toBe('Night (10PM-5AM)');
      TestBed.resetTestingModule();
      const one = await insightsOf([...items.slice(2), item('t', at(12, 9), 'bad', { tags: ['Tired'] }), item('u', at(12, 9), 'bad')]);
      expect(one.commonTags.find((t) => t.tag === 'Tired')!.percentage).toBe(13);
      TestBed.resetTestingModule();
      const tied = await insightsOf([item('1', at(12, 8), 'bad'), item('2', at(12, 9), 'bad'), item('3', at(12, 18), 'bad'), item('4', at(12, 19), 'bad')]);
      expect(tied.timeOfDayAnalysis.mostCommonTime).toBe('Morning (5AM-12PM)');
    });

    it('includes an entry at the cutoff and leaves out one a millisecond earlier', async () => {
      const cutoff = new Date(2025, 1, 11, 10, 0); // 30 calendar days before 13 March, 10:00
      const insights = await insightsOf([
        item('in', cutoff, 'happy'),
        item('out', new Date(cutoff.getTime() - 1), 'sad'),
        item('future', at(20, 9), 'bad'),
      ]);
      expect(insights.totalEntries).toBe(2);
      expect(insights.topEmotions.map((e) => e.mood)).toEqual(['bad', 'happy']);
    });
  });
});

describe('JournalService in the desktop shell', () => {
  let disk: string | null;
  let ipc: FakeIpc;
  let alerts: ReturnType<typeof vi.fn>;

  beforeEach(() => {
    vi.useFakeTimers({ now: NOW });
    localStorage.clear();
    vi.spyOn(console, 'error').mockImplementation(() => {});
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    disk = null;
    ipc = new FakeIpc()
      .on('read_journal', () => disk)
      .on('save_journal', ({ contents }) => {
        disk = contents as string;
        return null;
      })
      .on('set_aside_journal', ({ contents }) => `/home/u/Morvo/morvo_journal_unreadable_${contents === undefined ? 'file' : 'local'}.json`)
      .install();
    alerts = vi.fn(async () => {});
    TestBed.configureTestingModule({ providers: [{ provide: AlertDialogService, useValue: { alert: alerts } }] });
  });

  afterEach(() => {
    TestBed.resetTestingModule();
    FakeIpc.uninstall();
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  const service = () => TestBed.inject(JournalService);
  const refuse = (what: 'local' | 'file') =>
    what === 'local'
      ? vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
          throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
        })
      : ipc.on('save_journal', () => {
          throw 'Failed to save journal file: No space left on device (os error 28)';
        });

  it('counts a save once the file took it: local storage refusing is no failure, the file refusing is, with its reason', async () => {
    const journal = service();
    const first = await journal.createEntry({ mood: 'happy' });
    expect(JSON.parse(disk!)).toEqual(storedItems());

    refuse('local');
    const second = await journal.createEntry({ mood: 'sad' });
    expect(JSON.parse(disk!).map((e: JournalEntry) => e.id)).toEqual([first.id, second.id]);
    vi.mocked(Storage.prototype.setItem).mockRestore();

    const before = { disk, local: localStorage.getItem(JOURNAL_KEY) };
    refuse('file');
    const failure = await journal.createEntry({ mood: 'bad' }).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(JournalSaveError);
    expect(saveFailureText('Failed to save reflection. Please try again.', failure)).toBe(
      'Failed to save reflection. Please try again. The disk is full.',
    );
    // Neither store holds the change that was reported as failed.
    expect({ disk, local: localStorage.getItem(JOURNAL_KEY) }).toEqual(before);
    expect((await journal.getEntries()).map((e) => e.mood)).toEqual(['happy', 'sad']);

    // Space again: the retry saves the reflection once.
    ipc.on('save_journal', ({ contents }) => {
      disk = contents as string;
      return null;
    });
    await journal.createEntry({ mood: 'bad' });
    expect(JSON.parse(disk!).map((e: JournalEntry) => e.mood)).toEqual(['happy', 'sad', 'bad']);
    expect(storedItems().map((e: JournalEntry) => e.mood)).toEqual(['happy', 'sad', 'bad']);
  });

  it('says in plain words why the journal file refused a change', () => {
    const cases: [string, string][] = [
      ['Failed to save journal file: No space left on device (os error 28)', 'The disk is full.'],
      ['Failed to save journal file: Read-only file system (os error 30)', 'The disk is read-only.'],
      ['Failed to save journal file: Permission denied (os error 13)', 'Morvo may not write to its data folder.'],
      ['Failed to save journal file: Disk quota exceeded (os error 122)', 'The disk quota is used up.'],
      ['Failed to save journal file: Too many links (os error 31)', 'The journal file could not be written.'],
      ['no session', 'The journal file could not be written.'],
    ];
    for (const [backend, plain] of cases) expect(plainSaveReason(backend)).toBe(plain);
    expect(saveFailureText('Failed to delete entry. Please try again.', new Error('x'))).toBe(
      'Failed to delete entry. Please try again.',
    );
  });

  it('puts back what local storage lost: missing entries, later edits, or the whole journal', async () => {
    const kept = item('kept', at(10, 9), 'happy');
    const edited = item('edited', at(11, 9), 'sad');
    const lost = item('lost', at(12, 9), 'bad');
    stored([kept, edited]);
    disk = JSON.stringify([kept, { ...edited, mood: 'angry', updatedAt: at(12, 20).toISOString() }, lost]);
    const entries = await service().getEntries();
    expect(entries.map((e) => [e.id, e.mood])).toEqual([['lost', 'bad'], ['edited', 'angry'], ['kept', 'happy']]);
    expect(storedItems().map((e: JournalEntry) => e.id)).toEqual(['kept', 'edited', 'lost']);

    TestBed.resetTestingModule();
    TestBed.configureTestingModule({ providers: [{ provide: AlertDialogService, useValue: { alert: alerts } }] });
    localStorage.clear();
    expect((await service().getEntries()).map((e) => e.id)).toEqual(['lost', 'edited', 'kept']);
    expect(alerts).not.toHaveBeenCalled();

    // Both hold the same journal: nothing is written at start.
    const saves = ipc.calls('save_journal').length;
    TestBed.resetTestingModule();
    TestBed.configureTestingModule({ providers: [{ provide: AlertDialogService, useValue: { alert: alerts } }] });
    expect(await service().getEntries()).toHaveLength(3);
    expect(ipc.calls('save_journal')).toHaveLength(saves);
  });

  it('sets an unreadable stored journal aside once, on disk, and tells the user where', async () => {
    const unreadable = '[{"id": "a", "mood": "happy",' + 'x'.repeat(3_000_000);
    localStorage.setItem(JOURNAL_KEY, unreadable);
    const journal = service();
    expect(await journal.getEntries()).toEqual([]);
    expect(ipc.calls('set_aside_journal')).toEqual([{ contents: unreadable }]);
    expect(alerts).toHaveBeenCalledWith(setAsideNotice('/home/u/Morvo/morvo_journal_unreadable_local.json'));
    expect(localStorage.getItem(JOURNAL_KEY)).toBeNull();
    await journal.createEntry({ mood: 'happy' });
    expect(storedItems()).toHaveLength(1);

    TestBed.resetTestingModule();
    TestBed.configureTestingModule({ providers: [{ provide: AlertDialogService, useValue: { alert: alerts } }] });
    expect(await service().getEntries()).toHaveLength(1);
    expect(ipc.calls('set_aside_journal')).toHaveLength(1);
    expect(alerts).toHaveBeenCalledTimes(1);
  });

  it('moves an unreadable journal file aside, and never writes over one it could not move', async () => {
    disk = 'not a journal';
    await service().createEntry({ mood: 'happy' });
    expect(ipc.calls('set_aside_journal')).toEqual([{}]);
    expect(alerts).toHaveBeenCalledWith(setAsideNotice('/home/u/Morvo/morvo_journal_unreadable_file.json'));
    expect(JSON.parse(disk!)).toHaveLength(1);

    TestBed.resetTestingModule();
    TestBed.configureTestingModule({ providers: [{ provide: AlertDialogService, useValue: { alert: alerts } }] });
    disk = 'still not a journal';
    ipc.on('set_aside_journal', () => {
      throw 'Failed to set the unreadable journal aside: Read-only file system (os error 30)';
    });
    await service().createEntry({ mood: 'sad' });
    expect(disk).toBe('still not a journal');
    expect(storedItems()).toHaveLength(2);
  });
});
