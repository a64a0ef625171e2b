// "Not biting": marking a detection from the dashboard's table keeps it
// listed, takes it out of the figures, says so, and undo restores them.
import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { click, launch, makeHome, textOf, waitUntil } from './app.mjs';

let cleanup = [];
afterEach(async () => {
  for (const c of cleanup.reverse()) await c();
  cleanup = [];
});

const pad = (n) => String(n).padStart(2, '0');
const stamp = (d) =>
  `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())} ${pad(d.getHours())}:${pad(d.getMinutes())}:${pad(d.getSeconds())}`;

test('a detection marked as not biting leaves the figures, is said to, and comes back on undo', async () => {
  const home = makeHome();
  mkdirSync(home.appData, { recursive: true });
  // Five detections in the last hour (newest first in the table).
  const now = Date.now();
  const moments = [5, 4, 3, 2, 1].map((m) => new Date(now - m * 60e3));
  writeFileSync(join(home.appData, 'morvo_detections.log'), '# Morvo Detection Log\n' + moments.map((d) => `${stamp(d)} Nail biting detected\n`).join(''));
  const app = await launch(home);
  cleanup.push(async () => {
    await app.stop();
    home.remove();
  });
  const s = app.session;
  const weekCount = () => textOf(s, '[data-testid="weekly-data"] .count');
  await s.waitFor(`return document.querySelector('[data-testid="weekly-data"] .count')?.textContent === '5'`, 8000);

  await click(s, 'nav a.nav-item[href="/dashboard"]');
  await s.waitFor(`return document.querySelectorAll('app-dashboard tbody tr .mark').length === 5`, 8000);
  assert.equal(await textOf(s, '[data-testid="total"] .figure-value'), '5');
  await click(s, 'app-dashboard tbody tr:first-child .mark');
  await s.waitFor(`return document.querySelector('[data-testid="total"] .figure-value')?.textContent.trim() === '4'`);
  assert.equal(await textOf(s, '[data-testid="left-out"]'), '1 marked as not biting');
  assert.equal(await textOf(s, 'app-dashboard tbody tr:first-child .mark'), 'Undo');
  assert.equal(await s.execute(`return document.querySelectorAll('app-dashboard tbody tr').length`), 5); // still listed
  const file = join(home.appData, 'morvo_detection_marks.json');
  assert.deepEqual(JSON.parse(readFileSync(file, 'utf8')).notBiting, [stamp(moments[4])]);
  assert.ok(home.readBackendLog().includes(`[INFO] Detection marked as not biting: ${stamp(moments[4])}`));

  // The weekly card counts without it too, and the mark outlives a visit elsewhere.
  await click(s, 'nav a.nav-item[href="/home"]');
  await s.waitFor(`return document.querySelector('[data-testid="weekly-data"] .count')?.textContent === '4'`, 8000);
  assert.equal(await textOf(s, '[data-testid="weekly-left-out"]'), '1 marked as not biting');
  assert.equal(await weekCount(), '4');

  await click(s, 'nav a.nav-item[href="/dashboard"]');
  await s.waitFor(`return document.querySelector('app-dashboard tbody tr:first-child .mark')?.textContent.trim() === 'Undo'`, 8000);
  await click(s, 'app-dashboard tbody tr:first-child .mark');
  await s.waitFor(`return document.querySelector('[data-testid="total"] .figure-value')?.textContent.trim() === '5'`);
  assert.equal(await s.execute(`return !!document.querySelector('[data-testid="left-out"]')`), false);
  await waitUntil(() => existsSync(file) && JSON.parse(readFileSync(file, 'utf8')).notBiting.length === 0, 3000, 'the mark gone');
});
