// The weekly insights card and the dashboard in the real window, following
// a detection log that the test writes.
import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { appendFileSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { click, launch, makeHome, textOf, waitUntil } from './app.mjs';

let cleanup = [];
afterEach(async () => {
  for (const c of cleanup.reverse()) await c();
  cleanup = [];
});

const pad = (n) => String(n).padStart(2, '0');
/** A detection line at a local moment, as the detector writes it. */
function lineAt(date) {
  const day = `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
  return `${day} ${pad(date.getHours())}:${pad(date.getMinutes())}:${pad(date.getSeconds())} Nail biting detected\n`;
}

/** The app on a home whose detection log holds the given moments. */
async function start(moments = []) {
  const home = makeHome();
  mkdirSync(home.appData, { recursive: true });
  const log = join(home.appData, 'morvo_detections.log');
  writeFileSync(log, '# Morvo Detection Log\n# Created: 2025-01-01 08:00:00\n' + moments.map(lineAt).join(''));
  const app = await launch(home);
  cleanup.push(async () => {
    await app.stop();
    home.remove();
  });
  return { s: app.session, append: (date) => appendFileSync(log, lineAt(date)) };
}

const weekLabel = (s) => textOf(s, 'app-weekly-insights .week-label');

test('the weekly card turns from empty to data when a detection is logged, and steps between weeks', async () => {
  const { s, append } = await start();
  await s.waitFor(`return !!document.querySelector('[data-testid="weekly-empty"]')`);
  assert.equal(await textOf(s, '[data-testid="weekly-empty"] h3'), 'No data for this week');
  assert.equal(
    await textOf(s, '[data-testid="weekly-empty"] p'),
    'Start the detector to begin tracking nail-biting incidents. Your weekly insights will appear here.',
  );
  assert.equal(await textOf(s, 'app-weekly-insights app-card h2'), '📊 Weekly Insights');

  append(new Date());
  // The backend's file monitor tells the page at once (no timer is left to find it within seconds).
  await s.waitFor(`return document.querySelector('[data-testid="weekly-data"] .count')?.textContent === '1'`, 2500);
  assert.match(await textOf(s, '[data-testid="weekly-data"] .total'), /^1\s+Alerts$/);
  assert.equal(await textOf(s, '[data-testid="weekly-data"] .change'), 'Higher activity than last week. Review the pattern changes.');
  const hour = new Date().getHours();
  const title = await s.execute(`return document.querySelectorAll('app-weekly-insights .hour')[${hour}].title`);
  assert.equal(title, `${hour}:00 - 1 incidents`);

  assert.equal(await weekLabel(s), 'Last 7 days');
  const nextDisabled = () => s.execute(`return document.querySelector('[aria-label="Next week"]').disabled`);
  assert.equal(await nextDisabled(), false);
  await click(s, '[aria-label="Next week"]');
  assert.equal(await weekLabel(s), 'Future week');
  assert.equal(await nextDisabled(), true);
  assert.equal(
    await textOf(s, '[data-testid="weekly-empty"] p'),
    'No incidents were recorded during this week. Try navigating to other weeks to see your data.',
  );
  for (const label of ['Last 7 days', 'Previous week', '2 weeks ago', '3 weeks ago']) {
    await click(s, '[aria-label="Previous week"]');
    assert.equal(await weekLabel(s), label);
  }
});

test('the dashboard batches its table, follows the log and switches its ticks to hours', async () => {
  const now = Date.now();
  const moments = Array.from({ length: 150 }, (_, i) => new Date(now - (150 - i) * 20 * 60 * 1000));
  const { s, append } = await start(moments);
  await click(s, 'nav a.nav-item[href="/dashboard"]');
  const showing = () => textOf(s, 'app-dashboard .showing');
  await waitUntil(async () => (await showing()) === 'Showing 60 of 150 entries', 8000, 'the first batch');
  assert.equal(await textOf(s, '[data-testid="total"] .figure-value'), '150');
  assert.equal(await textOf(s, '[data-testid="average"] .figure-value'), '21.4');
  assert.equal(await textOf(s, '[data-testid="period"] .figure-value'), '7 Days');
  assert.equal(await s.execute(`return document.querySelectorAll('app-dashboard tbody tr').length`), 60);
  const ticks = (axis = 'x') =>
    s.execute(`return [...document.querySelectorAll('app-occurrences-chart canvas span.${axis}-tick')].map((e) => e.textContent.trim())`);
  assert.ok((await ticks()).every((t) => /^[A-Z][a-z]{2} \d\d$/.test(t)), String(await ticks()));
  // One detection every 20 minutes: 72 a day at most. The top tick stands above the line, at most ten steps up.
  const counts = (await ticks('y')).map(Number);
  assert.ok(counts.at(-1) > 72 && counts.length <= 11, String(counts));
  assert.equal(await s.execute(`return !!document.querySelector('[data-testid="chart-empty"]')`), false);

  const scrollDown = () => s.execute(`const t = document.querySelector('.table-scroll'); t.scrollTop = t.scrollHeight; return true;`);
  for (const expected of ['Showing 120 of 150 entries', 'Showing 150 of 150 entries']) {
    await scrollDown();
    await waitUntil(async () => (await showing()) === expected, 5000, expected);
  }
  await scrollDown();
  assert.equal(await showing(), 'Showing 150 of 150 entries');

  append(new Date());
  await waitUntil(async () => (await showing()) === 'Showing 60 of 151 entries', 8000, 'the new line');
  const firstRow = await textOf(s, 'app-dashboard tbody tr td:nth-child(2)');
  assert.match(firstRow, /^\d\d:\d\d:\d\d [AP]M$/);

  await click(s, 'app-dashboard .period:nth-child(1)');
  await waitUntil(async () => (await textOf(s, '[data-testid="period"] .figure-value')) === 'Daily', 5000, 'Daily');
  await waitUntil(async () => (await ticks()).length > 0 && (await ticks()).every((t) => /^\d\d:\d\d$/.test(t)), 5000, 'hour ticks');
});

test('a log of invalid bytes shows the empty states, not a spinner', async () => {
  const home = makeHome();
  mkdirSync(home.appData, { recursive: true });
  writeFileSync(join(home.appData, 'morvo_detections.log'), Buffer.from([0x32, 0x30, 0xff, 0xfe, 0x0a]));
  const app = await launch(home);
  cleanup.push(async () => {
    await app.stop();
    home.remove();
  });
  const s = app.session;
  await s.waitFor(`return !!document.querySelector('[data-testid="weekly-empty"]')`);
  await click(s, 'nav a.nav-item[href="/dashboard"]');
  await s.waitFor(`return document.querySelector('app-dashboard td.empty')?.textContent.trim() === 'No log entries found for the selected period.'`);
  assert.equal(await textOf(s, '[data-testid="total"] .figure-value'), '0');
  assert.equal(await textOf(s, '[data-testid="average"] .figure-value'), '0');
  // An empty period: an axis from 0 to 1, and a word on why the chart is empty.
  assert.equal(await textOf(s, '[data-testid="chart-empty"]'), 'No detections in this period');
  assert.deepEqual(
    await s.execute(`return [...document.querySelectorAll('app-occurrences-chart canvas span.y-tick')].map((e) => e.textContent.trim())`),
    ['0', '1'],
  );
});
