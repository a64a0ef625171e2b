// The settings page in the real window: preferences that the next detector
// start uses, the alert preview without an audio device, theme tiles, and a
// launch-at-login switch that cannot be changed.
import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import {
  KEY, buildDir, click, focused, installApp, launch, makeHome, press, startAudioServer, textOf, typeInto, waitUntil,
} from './app.mjs';

let cleanup = [];
afterEach(async () => {
  for (const c of cleanup.reverse()) await c();
  cleanup = [];
});

async function openSettings(prepare = () => {}) {
  const home = makeHome();
  await prepare(home);
  home.env.MORVO_TEST_ARGS_LOG = join(home.root, 'detector-args.log');
  const binary = installApp(home, 'monitoring');
  const app = await launch(home, { binary });
  cleanup.push(async () => {
    await app.stop();
    home.remove();
  });
  const s = app.session;
  await click(s, 'nav a.nav-item[href="/settings"]');
  await s.waitFor(`return document.querySelector('app-page-header h1')?.textContent === 'Settings'`);
  return { home, s };
}

test('the alert sound is chosen by keyboard alone, and the list returns the focus to its button', async () => {
  const { s } = await openSettings();
  await s.execute(`document.querySelector('app-dropdown .dropdown-button').focus(); return true;`);
  assert.deepEqual(await focused(s), { tag: 'button', text: '🔔 Beep Warning', name: 'Alert 🔔 Beep Warning' });
  await press(s, KEY.ArrowDown);
  assert.equal((await focused(s)).text, '🔔 Beep Warning'); // the chosen option takes the focus
  await press(s, KEY.ArrowDown, KEY.ArrowDown);
  assert.equal((await focused(s)).text, '⚠️ Urgent Alert');
  await press(s, KEY.Escape);
  assert.equal((await focused(s)).tag, 'button');
  assert.equal(await s.execute(`return !!document.querySelector('[role="listbox"]')`), false);
  assert.equal(await textOf(s, 'app-dropdown .dropdown-button'), '🔔 Beep Warning');

  await press(s, KEY.Enter, KEY.End);
  assert.equal((await focused(s)).text, '🔕 Soft Bell');
  await press(s, KEY.Home, KEY.ArrowDown, KEY.ArrowDown, KEY.Space);
  assert.deepEqual(await focused(s), { tag: 'button', text: '⚠️ Urgent Alert', name: 'Alert ⚠️ Urgent Alert' });
  assert.equal(await s.execute(`return localStorage.getItem('selectedAlert')`), 'urgent-alert.mp3');
});

test('sound and volume are stored and reach the next detector start', async () => {
  const { home, s } = await openSettings();
  await click(s, 'app-dropdown .dropdown-button');
  await click(s, 'app-dropdown li:nth-child(5)');
  assert.equal(await textOf(s, 'app-dropdown .dropdown-button'), '🔕 Soft Bell');
  await typeInto(s, '#volume', '40');
  assert.equal(await textOf(s, '.volume-value'), '40%');
  assert.deepEqual(
    await s.execute(`return [localStorage.getItem('selectedAlert'), localStorage.getItem('alertVolume')]`),
    ['soft-bell.mp3', '40'],
  );
  assert.ok(existsSync(join(home.appData, 'morvo_detections.log')), 'opening the page makes sure the log exists');

  await click(s, 'nav a.nav-item[href="/home"]');
  await click(s, 'app-detection .main-button.start');
  await waitUntil(() => existsSync(home.env.MORVO_TEST_ARGS_LOG), 8000, 'the detector start');
  assert.equal(readFileSync(home.env.MORVO_TEST_ARGS_LOG, 'utf8').trim(), '--alert soft-bell.mp3 --volume 40');
});

test('the alert preview plays to its end at the slider volume, showing that it plays meanwhile', async () => {
  let audio;
  const { s } = await openSettings(async (home) => {
    audio = await startAudioServer(home);
    cleanup.push(async () => audio.stop());
  });
  await typeInto(s, '#volume', '40');
  await click(s, '.play');
  await s.waitFor(`return document.querySelector('.playing')?.textContent.trim() === 'Playing alert...'`, 3000);
  assert.equal(await s.execute(`return document.querySelector('.play').disabled`), true);
  // The sound reaches the output, at the slider's volume.
  await waitUntil(() => audio.streams().length > 0, 5000, 'the sound on the output');
  // The output shows volume on its cubic scale: the linear 0.40 reads 74 %.
  const linear = () => (audio.streams()[0]?.volume / 100) ** 3;
  await waitUntil(() => Math.abs(linear() - 0.4) < 0.02, 3000, `the stream at 40 % (${JSON.stringify(audio.streams())})`);
  await waitUntil(
    async () => !(await s.execute(`return document.querySelector('.play').disabled`)),
    10000,
    'the preview to end',
  );
  assert.equal(await s.execute(`return !!document.querySelector('.playing')`), false);
  assert.equal(await s.execute(`return document.querySelector('[data-testid="audio-error"]')?.textContent ?? null`), null);
});

test('without a notification server the switch stays off and the page says permission is denied', async () => {
  const { s } = await openSettings();
  await s.waitFor(`return !!document.querySelector('[data-testid="permission-denied"]')`, 5000);
  await s.execute(`document.querySelectorAll('app-switch .switch')[0].click(); return true;`);
  await s.waitFor(`return document.querySelectorAll('app-switch .switch')[0].getAttribute('aria-checked') === 'false'`);
  assert.equal(await textOf(s, '[data-testid="permission-denied"] .box-title'), 'Permission Denied');
});

test('theme tiles switch the window at once', async () => {
  const { s } = await openSettings();
  const dark = () => s.execute(`return document.documentElement.classList.contains('dark')`);
  await click(s, '.theme:nth-child(2)');
  assert.equal(await dark(), true);
  assert.equal(await s.execute(`return localStorage.getItem('theme-preference')`), 'dark');
  await click(s, '.theme:nth-child(1)');
  assert.equal(await dark(), false);
  assert.equal(await s.execute(`return document.querySelector('.theme.selected .theme-name').textContent`), 'Light');
});

test('launch at login that cannot be changed keeps the switch and says so', async () => {
  // A folder where the entry belongs: it can be neither read nor written (even by root).
  const { s } = await openSettings((home) =>
    mkdirSync(join(home.env.XDG_CONFIG_HOME, 'autostart', 'Morvo.desktop', 'in-the-way'), { recursive: true }),
  );
  const launchSwitch = () => s.execute(`return document.querySelector('.switch[aria-label="Launch at Startup"]').getAttribute('aria-checked')`);
  assert.equal(await launchSwitch(), 'false');
  await s.execute(`document.querySelector('.switch[aria-label="Launch at Startup"]').click(); return true;`);
  await s.waitFor(`return document.querySelector('.toast-error')?.textContent.trim() === 'Failed to update autostart setting'`);
  assert.equal(await launchSwitch(), 'false');
});

test('"System" follows the desktop\'s light/dark preference from the settings portal, while running', async () => {
  const home = makeHome();
  const portal = spawn(join(buildDir, 'tests', 'fake_settings_portal'), ['1'], { env: home.env, stdio: ['ignore', 'pipe', 'inherit'] });
  cleanup.push(async () => {
    portal.kill('SIGTERM');
    home.remove();
  });
  await new Promise((resolve) => portal.stdout.once('data', resolve));
  const app = await launch(home);
  cleanup.push(() => app.stop());
  const s = app.session;
  const dark = () => s.execute(`return document.documentElement.classList.contains('dark')`);
  await s.execute(`localStorage.setItem('theme-preference', 'system'); return true;`);
  await click(s, 'nav a.nav-item[href="/settings"]');
  await s.waitFor(`return !!document.querySelector('.theme:nth-child(3)')`);
  await click(s, '.theme:nth-child(3)');
  await waitUntil(dark, 5000, 'dark from the portal');
  portal.kill('SIGUSR1'); // the desktop switches to light
  await waitUntil(async () => !(await dark()), 5000, 'light after the change');
  portal.kill('SIGUSR1');
  await waitUntil(dark, 5000, 'dark again');
});
