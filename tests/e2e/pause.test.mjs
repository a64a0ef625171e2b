// Pausing detection from the home page: the camera goes off, the pause
// outlives a restart of the app, and detection starts again by itself.
import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { click, installApp, launch, makeHome, processesMatching, textOf, waitUntil } from './app.mjs';

let cleanup = [];
afterEach(async () => {
  for (const c of cleanup.reverse()) await c();
  cleanup = [];
});

const pad = (n) => String(n).padStart(2, '0');
const hhmm = (d) => `${pad(d.getHours())}:${pad(d.getMinutes())}`;
const logged = (d) =>
  `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())} ${hhmm(d)}:${pad(d.getSeconds())}`;

function installed() {
  const home = makeHome();
  const binary = installApp(home, 'watching');
  const detector = join(home.root, 'app', 'resources', '_up_', 'python', 'dist', 'morvo', 'morvo');
  cleanup.push(async () => home.remove());
  return { home, binary, running: () => processesMatching(detector).length === 1 };
}

async function open(home, binary) {
  const app = await launch(home, { binary });
  cleanup.push(() => app.stop());
  await app.session.waitFor(`return !!document.querySelector('app-detection .main-button')`);
  return app;
}

const status = (s) => textOf(s, 'app-detection .status-label');

test('a pause stops the detector, outlives a restart, and ends by itself', async () => {
  const { home, binary, running } = installed();
  let app = await open(home, binary);
  let s = app.session;
  await click(s, 'app-detection .main-button.start');
  await s.waitFor(`return document.querySelector('app-detection .status-label')?.textContent.trim() === 'Active'`, 8000);
  assert.ok(running());

  const before = Date.now();
  await click(s, 'app-detection [aria-label="Pause for 15 minutes"]');
  await s.waitFor(`return !!document.querySelector('[data-testid="paused"]')`);
  const shown = await textOf(s, '[data-testid="paused"] .state-title');
  // Today's end reads "Paused until 14:30"; one past midnight "Paused until tomorrow 00:05".
  const said = (end) => `Paused until ${end.getDate() === new Date(before).getDate() ? '' : 'tomorrow '}${hhmm(end)}`;
  const ends = [new Date(before + 15 * 60e3), new Date(Date.now() + 15 * 60e3)].map(said);
  assert.ok(ends.includes(shown), shown);
  assert.equal(await status(s), 'Paused');
  await waitUntil(() => !running(), 3000, 'the camera to be let go');
  assert.ok(existsSync(join(home.appData, 'morvo_pause.json')));
  assert.match(home.readBackendLog(), /\[INFO\] Detection paused until \d{4}-\d\d-\d\d \d\d:\d\d:\d\d/);

  // The app ends and starts again: still paused, nothing watching.
  await app.stop();
  app = await open(home, binary);
  s = app.session;
  await s.waitFor(`return !!document.querySelector('[data-testid="paused"]')`);
  assert.equal(await textOf(s, '[data-testid="paused"] .state-title'), shown);
  assert.equal(running(), false);

  // A pause that ends in two seconds (the end is the caller's to choose).
  const end = new Date(Date.now() + 2000);
  const paused = await s.invoke('pause_detection', { until: end.getTime(), alert: 'silent' });
  assert.equal(paused.value.until, end.getTime());
  await waitUntil(running, 8000, 'the detector to start again');
  await s.waitFor(`return document.querySelector('app-detection .status-label')?.textContent.trim() === 'Active'`, 8000);
  assert.ok(home.readBackendLog().includes(`[INFO] Detection resumed: the pause until ${logged(end)} ended`));
  assert.equal(existsSync(join(home.appData, 'morvo_pause.json')), false);
});

test('resume starts at once, and a pause can end without starting', async () => {
  const { home, binary, running } = installed();
  const { session: s } = await open(home, binary);
  await click(s, 'app-detection .main-button.start');
  await s.waitFor(`return document.querySelector('app-detection .status-label')?.textContent.trim() === 'Active'`, 8000);

  await click(s, 'app-detection [aria-label="Pause until tomorrow"]');
  await s.waitFor(`return /^Paused until tomorrow 08:00$/.test(document.querySelector('[data-testid="paused"] .state-title')?.textContent.trim() ?? '')`);
  await waitUntil(() => !running(), 3000, 'the detector to stop');
  await click(s, 'app-detection .main-button.start');
  await waitUntil(running, 8000, 'the detector to resume');
  await s.waitFor(`return document.querySelector('app-detection .status-label')?.textContent.trim() === 'Active'`, 8000);
  assert.ok(home.readBackendLog().includes('[INFO] Detection resumed by the user'));

  await click(s, 'app-detection [aria-label="Pause for 1 hour"]');
  await s.waitFor(`return !!document.querySelector('[data-testid="paused"]')`);
  await click(s, 'app-detection .end-pause');
  await s.waitFor(`return document.querySelector('app-detection .status-label')?.textContent.trim() === 'Inactive'`);
  assert.equal(running(), false);
  assert.deepEqual(await s.invoke('get_watch_state'), { value: { until: null, waiting: false, locked: false } });
});
