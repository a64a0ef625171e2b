import { TestBed } from '@angular/core/testing';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { FakeIpc } from '../testing/fake-ipc';
import {
  JournalExportService, buildExportDocument, escapeHtml, exportFileName, exportTimeOfDayLabel,
} from './journal-export-service';
import { JournalEntry } from './journal-service';

const entry = (over: Partial<JournalEntry>): JournalEntry => ({
  id: '1741165620000-abc123def',
  date: new Date(2025, 2, 5, 21, 7),
  mood: 'happy',
  tags: ['Proud', 'Content'],
  note: 'Walked <b>home</b> & said "hi" to Bob\'s dog\nsecond line',
  createdAt: new Date(2025, 2, 5, 21, 7),
  updatedAt: new Date(2025, 2, 6, 8, 30),
  ...over,
});

describe('export helpers', () => {
  it('escapes & first, then < > " \'', () => {
    expect(escapeHtml(`&lt; <script>alert('x')</script> "q"`)).toBe(
      '&amp;lt; &lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &quot;q&quot;',
    );
  });

  it('names the file after the local minute', () => {
    expect(exportFileName(new Date(2025, 2, 5, 9, 5, 59))).toBe('morvo-reflections-2025-03-05_09-05.html');
  });

  it.each([
    [4, 'Night (10PM - 5AM)'],
    [5, 'Morning (5AM - 12PM)'],
    [12, 'Afternoon (12PM - 5PM)'],
    [17, 'Evening (5PM - 10PM)'],
    [22, 'Night (10PM - 5AM)'],
  ])('hour %i is %s', (hour, label) => expect(exportTimeOfDayLabel(new Date(2025, 2, 5, hour, 30))).toBe(label));
});

describe('the export document', () => {
  const html = buildExportDocument([
    entry({}),
    entry({ id: 'b', mood: 'angry', tags: [], note: undefined, updatedAt: undefined, date: new Date(2025, 2, 4, 5, 0) }),
  ]);
  const doc = new DOMParser().parseFromString(html, 'text/html');

  it('is a UTF-8 HTML document with the title, heading and one article per entry in order', () => {
    expect(html.startsWith('<!DOCTYPE html>')).toBe(true);
    expect(doc.querySelector('meta[charset]')?.getAttribute('charset')).toBe('utf-8');
    expect(doc.title).toBe('Journal Export');
    expect(doc.querySelector('h1')?.textContent).toBe('Journal Export');
    expect(doc.querySelector('p.subtitle')?.textContent).toBe('All reflections, moods, tags, and notes in a print-ready view.');
    expect(doc.querySelector('style')?.textContent).toContain('.note { margin: 8px 0; line-height: 1.5; white-space: pre-wrap; }');
    expect(doc.querySelectorAll('article.entry')).toHaveLength(2);
  });

  it('lays out an entry with its texts as inert text', () => {
    const [first, second] = [...doc.querySelectorAll('article.entry')];
    const header = [...first.querySelectorAll('.entry-header > div')].map((d) => d.textContent);
    expect(header).toEqual(['Mar 5, 2025 · 9:07 PM', 'Evening (5PM - 10PM)']);
    expect(first.querySelector('.entry-title .pill')?.textContent).toBe('😄 Happy');
    expect(first.querySelector('.entry-title span[style]')?.textContent).toBe('Entry ID: 1741165620000-abc123def');
    expect([...first.querySelectorAll('.tags .tag')].map((t) => t.textContent)).toEqual(['Proud', 'Content']);
    expect(first.querySelector('.note')?.textContent).toBe(
      'Description: Walked <b>home</b> & said "hi" to Bob\'s dog\nsecond line',
    );
    expect(first.querySelector('.note b')).toBeNull();
    expect(html).toContain('Walked &lt;b&gt;home&lt;/b&gt; &amp; said &quot;hi&quot; to Bob&#39;s dog');
    expect(first.querySelector('.meta')?.textContent).toBe(
      'Logged: Mar 5, 2025, 9:07 PM · Created: Mar 5, 2025, 9:07 PM · Updated: Mar 6, 2025, 8:30 AM',
    );
    expect(second.querySelector('.tags')?.innerHTML).toBe('<span class="tag" style="opacity:0.7;">No tags</span>');
    expect(second.querySelector('.note')?.textContent).toBe('Description: No description added.');
    expect(second.querySelector('.meta')?.textContent).toMatch(/ · Updated: N\/A$/);
    expect(second.querySelector('.entry-header > div:last-child')?.textContent).toBe('Morning (5AM - 12PM)');
  });

  it('holds no export time: the same journal gives the same document', () => {
    expect(buildExportDocument([entry({})])).toBe(buildExportDocument([entry({})]));
  });
});

describe('JournalExportService', () => {
  afterEach(() => {
    TestBed.resetTestingModule();
    FakeIpc.uninstall();
    vi.restoreAllMocks();
  });

  it('saves through the backend, and downloads when the backend fails', async () => {
    const ipc = new FakeIpc().on('save_reflections_export', ({ filename }) => `/home/u/Desktop/${filename}`).install();
    const exporter = TestBed.inject(JournalExportService);
    const saved = await exporter.export([entry({})]);
    expect(saved.savedByBackend).toBe(true);
    expect(saved.path).toMatch(/^\/home\/u\/Desktop\/morvo-reflections-\d{4}-\d\d-\d\d_\d\d-\d\d\.html$/);
    expect(ipc.calls('save_reflections_export')[0]['contents']).toContain('<article class="entry">');

    vi.spyOn(console, 'warn').mockImplementation(() => {});
    // The desktop shell reports where each download went, or why it failed.
    let downloadEnd: object = { path: '/home/u/Downloads/morvo-reflections.html' };
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      const name = this.download;
      setTimeout(() => window.dispatchEvent(new CustomEvent('morvo-download', { detail: { name, ...downloadEnd } })));
    });
    URL.createObjectURL = vi.fn(() => 'blob:x');
    URL.revokeObjectURL = vi.fn();
    ipc.on('save_reflections_export', () => {
      throw 'Failed to write export file: Permission denied (os error 13)';
    });
    const downloaded = await exporter.export([entry({})]);
    expect(downloaded).toEqual({ path: '/home/u/Downloads/morvo-reflections.html', savedByBackend: false });
    expect(click).toHaveBeenCalledTimes(1);
    downloadEnd = { error: 'No space left on device' };
    await expect(exporter.export([entry({})])).rejects.toThrow('No space left on device');
    await expect(exporter.export([])).rejects.toThrow('no-entries');
  });
});
