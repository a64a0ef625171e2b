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

test('a mark teaches the detector its pose, and the settings forget it while the marks stay', async () => {
  const home = makeHome();
  mkdirSync(home.appData, { recursive: true });
  const moments = [2, 1].map((m) => new Date(Date.now() - m * 60e3));
  writeFileSync(join(home.appData, 'morvo_detections.log'), moments.map((d) => `${stamp(d)} score=1.00 duration=1.0s\n`).join(''));
  // The poses the detector recorded at those detections.
  const poses = moments.map((d, i) => `${stamp(d)} ${Array(42).fill(`0.${i}50`).join(' ')}\n`);
  writeFileSync(join(home.appData, 'morvo_detection_poses.log'), poses.join(''));
  const app = await launch(home);
  cleanup.push(async () => {
    await app.stop();
    home.remove();
  });
  const s = app.session;
  const learned = join(home.appData, 'morvo_not_biting_poses.log');

  await click(s, 'nav a.nav-item[href="/dashboard"]');
  await s.waitFor(`return document.querySelectorAll('app-dashboard tbody tr .mark').length === 2`, 8000);
  await click(s, 'app-dashboard tbody tr:last-child .mark'); // the older one
  await waitUntil(() => existsSync(learned) && readFileSync(learned, 'utf8') === poses[0], 3000, 'its pose learned');

  await click(s, 'nav a.nav-item[href="/settings"]');
  const line = () => textOf(s, '[data-testid="learned-poses"]');
  await s.waitFor(`return document.querySelector('[data-testid="learned-poses"]')?.textContent.includes('1 pose.')`, 8000);
  assert.match(await line(), /Learned from your marks: 1 pose\.$/);

  // Asked first; Cancel forgets nothing.
  await click(s, 'app-learned-poses button.ask');
  assert.match(await textOf(s, 'app-learned-poses .confirm p'), /^Forget the 1 pose learned from your marks\?/);
  await click(s, 'app-learned-poses button.cancel');
  assert.ok(existsSync(learned));
  await click(s, 'app-learned-poses button.ask');
  await click(s, 'app-learned-poses button.forget');
  await s.waitFor(`return document.querySelector('[data-testid="learned-poses"]')?.textContent.trim().startsWith('Nothing learned yet.')`);
  await waitUntil(() => !existsSync(learned), 3000, 'the learned poses gone');
  assert.equal(await s.execute(`return document.querySelector('app-learned-poses button.ask').disabled`), true);
  assert.ok(home.readBackendLog().includes('[INFO] Forgot the poses learned from the marks'));

  // The mark itself stays, and the figures still leave it out.
  assert.deepEqual(JSON.parse(readFileSync(join(home.appData, 'morvo_detection_marks.json'), 'utf8')).notBiting, [stamp(moments[0])]);
  await click(s, 'nav a.nav-item[href="/dashboard"]');
  await s.waitFor(`return document.querySelector('[data-testid="left-out"]')?.textContent.trim() === '1 marked as not biting'`, 8000);
});
