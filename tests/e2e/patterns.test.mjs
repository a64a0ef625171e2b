// The dashboard's patterns (moods beside detections), the week-by-hour map
// and the weekly report, in the real window on a seeded log and journal.
import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { appendFileSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { click, launch, makeHome, textOf } from './app.mjs';

let cleanup = [];
afterEach(async () => {
  for (const c of cleanup.reverse()) await c();
  cleanup = [];
});

const pad = (n) => String(n).padStart(2, '0');
const lineAt = (d) =>
  `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())} ${pad(d.getHours())}:${pad(d.getMinutes())}:00 Nail biting detected\n`;
/** Local midnight `back` calendar days ago, plus hours and minutes. */
const daysAgo = (back, hour = 0, minute = 0) => {
  const now = new Date();
  return new Date(now.getFullYear(), now.getMonth(), now.getDate() - back, hour, minute);
};
const reflection = (back, mood, tags, note) => ({
  id: `${back}-${mood}`, date: daysAgo(back, 20).toISOString(), mood, tags, note,
  createdAt: daysAgo(back, 20).toISOString(), updatedAt: daysAgo(back, 20).toISOString(),
});

async function start(moments, journal) {
  const home = makeHome();
  mkdirSync(home.appData, { recursive: true });
  const log = join(home.appData, 'morvo_detections.log');
  writeFileSync(log, '# Morvo Detection Log\n# Created: 2025-01-01 08:00:00\n' + moments.map(lineAt).join(''));
  // The journal as the app keeps it on disk; it is taken in at start.
  if (journal) writeFileSync(join(home.appData, 'morvo_journal.json'), JSON.stringify(journal));
  const app = await launch(home);
  cleanup.push(async () => {
    await app.stop();
    home.remove();
  });
  const s = app.session;
  await click(s, 'nav a.nav-item[href="/dashboard"]');
  await s.waitFor(`return !!document.querySelector('[data-testid="patterns"] app-patterns-card')`, 15000);
  return { home, s, append: (d) => appendFileSync(log, lineAt(d)) };
}

// Days 1, 3 and 5 ago: a stressed evening and 6 detections; the other days of
// the last week: 2 each; days 8 to 20 ago: 1 each. All detections at 10:xx.
const STRESSED = [1, 3, 5];
const perDay = (back) => (STRESSED.includes(back) ? 6 : back <= 7 ? 2 : 1);
const seed = Array.from({ length: 21 }, (_, back) =>
  Array.from({ length: perDay(back) }, (_, i) => daysAgo(back, 10, i)),
).flat();
const journal = [
  ...STRESSED.map((back) => reflection(back, 'bad', ['Stressed'], `Deadline number ${back}`)),
  reflection(12, 'happy', [], 'A quiet day at home'),
];

test('the patterns card and the map show the hand-counted figures of the last 7 days', async () => {
  const { s } = await start(seed, journal);
  assert.equal(await textOf(s, '[data-testid="patterns"] .card-titles p'), 'Moods and detections, last 7 days');
  const figures = await s.execute(
    `return [...document.querySelectorAll('[data-testid="pattern-figure"] p')].map((p) => p.textContent.trim())`,
  );
  // 7 days counted (today and the 6 before); 3 of them stressed.
  assert.deepEqual(figures, [
    'On days you felt Bad: 6.0 a day (3 days); other days: 2.0 (4 days)',
    'On days you felt Stressed: 6.0 a day (3 days); other days: 2.0 (4 days)',
  ]);
  assert.equal(
    await textOf(s, '[data-testid="pattern-cluster"] p'),
    'Most detections fall between 09:00 and 12:00: 100% of them, on 7 days',
  );
  // Written in the evening, the moods of those mornings' days still show.
  assert.match(await textOf(s, '[data-testid="pattern-cluster"] .muted'), /^Moods on those days: \S+ Bad 3 \(3 days\)$/);
  assert.match(await textOf(s, '[data-testid="patterns"] .footnote'), /^These figures show what went together, not what caused what\. Counted: 7 days from /);
  assert.equal(await textOf(s, '[data-testid="patterns"] .legend'), 'On those days  Other days');

  // The map: today's weekday holds today's 2; yesterday's holds 6.
  const cell = (back) => s.execute(`
    const row = (${daysAgo(back).getDay()} + 6) % 7;
    const rows = document.querySelectorAll('app-week-hour-map [role="row"]');
    const cell = rows[row + 1].querySelectorAll('[role="cell"]')[10];
    return { count: cell.dataset.count, title: cell.title, spoken: cell.getAttribute('aria-label') };`);
  const weekday = (back) => daysAgo(back).toLocaleDateString('en-US', { weekday: 'long' });
  const said = (back, n) => `${weekday(back)} 10:00: ${n} detections`;
  assert.deepEqual(await cell(0), { count: '2', title: said(0, 2), spoken: said(0, 2) });
  assert.deepEqual(await cell(1), { count: '6', title: said(1, 6), spoken: said(1, 6) });
  const total = await s.execute(
    `return [...document.querySelectorAll('app-week-hour-map [role="cell"]')].reduce((a, c) => a + Number(c.dataset.count), 0)`,
  );
  assert.equal(total, 3 * 6 + 4 * 2);
  assert.equal(
    await s.execute(`return document.querySelector('app-week-hour-map [role="table"]').getAttribute('aria-label')`),
    'Detections by weekday and hour, last 7 days',
  );

  // A single day has too few days for moods: the card looks at the last 30 then.
  await click(s, '.periods .period:nth-child(1)');
  await s.waitFor(`return document.querySelector('[data-testid="patterns"] .card-titles p')?.textContent === 'Moods and detections, last 30 days'`);
  assert.equal(await textOf(s, '[data-testid="pattern-figure"] p'), 'On days you felt Bad: 6.0 a day (3 days); other days: 1.3 (18 days)');
});

test('with nothing, then detections alone, the card says what it needs', async () => {
  const { s, append } = await start([], null);
  assert.equal(await textOf(s, '[data-testid="patterns-empty"]'), 'No detections or reflections in this period yet');
  append(new Date());
  await s.waitFor(`return !!document.querySelector('[data-testid="patterns-too-little"]')`, 8000);
  assert.equal(
    await textOf(s, '[data-testid="patterns-too-little"]'),
    'Write a reflection on a few more days to see how your moods and detections go together',
  );
  assert.equal(await s.execute(`return document.querySelectorAll('[data-testid="pattern-figure"]').length`), 0);
});

/** The last full week (Monday to Sunday before this one), as the report counts it. */
function lastFullWeek() {
  const today = daysAgo(0);
  const weekday = today.getDay() === 0 ? 7 : today.getDay();
  const start = daysAgo(weekday - 1 + 7);
  const end = daysAgo(weekday - 1);
  return { start, end, count: seed.filter((d) => d >= start && d < end).length };
}

test('a weekly report is saved from the page as PDF and HTML, with notes only when ticked', async () => {
  const { home, s } = await start(seed, journal);
  const desktop = join(home.home, 'Desktop');
  const week = lastFullWeek();

  await click(s, '.periods .report');
  await s.waitFor(`return document.querySelector('app-weekly-report-dialog dialog')?.open === true`);
  const chosen = await s.execute(`const select = document.querySelector('app-weekly-report-dialog select');
    return select.options[select.selectedIndex].textContent`);
  assert.match(chosen, / \(last week\)$/);
  assert.equal(await s.execute(`return document.querySelector('app-weekly-report-dialog input[type=checkbox]').checked`), false);
  await click(s, 'app-weekly-report-dialog .save');
  await s.waitFor(`return /^Weekly report saved to /.test(document.querySelector('.toast-success')?.textContent.trim() ?? '')`, 30000);

  const files = readdirSync(desktop).sort();
  assert.equal(files.length, 2);
  assert.match(files[0], /^morvo-weekly-report-\d{4}-\d\d-\d\d_\d\d-\d\d\.html$/);
  assert.equal(files[1], files[0].replace(/\.html$/, '.pdf'));
  assert.equal(await textOf(s, '.toast-success'), `Weekly report saved to ${join(desktop, files[1])}, with an HTML copy beside it`);
  const pdf = execFileSync('pdftotext', ['-layout', join(desktop, files[1]), '-'], { encoding: 'utf8' });
  assert.match(pdf, new RegExp(`\\b${week.count}\\s+detections?\\b`));
  assert.match(pdf, /Weekly report/);
  assert.match(pdf, /The last 8 weeks/);
  assert.match(pdf, /Week by hour/);
  assert.match(pdf, /Moods and detections/);
  assert.doesNotMatch(pdf, /Deadline|quiet day|Journal notes/);
  assert.doesNotMatch(readFileSync(join(desktop, files[0]), 'utf8'), /Deadline|quiet day/);

  // Again with notes, in the same minute: a new pair beside the first, which stays.
  await s.execute(`document.querySelectorAll('.toast').forEach((t) => t.remove()); return true;`);
  await click(s, '.periods .report');
  await click(s, 'app-weekly-report-dialog input[type=checkbox]');
  await click(s, 'app-weekly-report-dialog .save');
  await s.waitFor(`return !!document.querySelector('.toast-success')`, 30000);
  const after = readdirSync(desktop).sort();
  assert.equal(after.length, 4);
  const second = after.find((f) => f.endsWith('.pdf') && f !== files[1]);
  const withNotes = execFileSync('pdftotext', [join(desktop, second), '-'], { encoding: 'utf8' });
  assert.match(withNotes, /Journal notes/);
  const inWeek = journal.filter((r) => new Date(r.date) >= week.start && new Date(r.date) < week.end);
  // Notes are chosen without ligatures (fi, ff), which the PDF's text gives as one glyph.
  for (const r of inWeek) assert.ok(withNotes.includes(r.note), r.note);
  if (!inWeek.length) assert.match(withNotes, /No reflections this week\./);
  assert.equal(journal.filter((r) => withNotes.includes(r.note)).length, inWeek.length);
});
