// The home page's Live Monitor, notifications and theme in the real window,
// with a stand-in detector, WebKit's mock camera and a stand-in
// notification server.
import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync, existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { execFileSync } from 'node:child_process';
import {
  click, installApp, launch, makeHome, processesMatching, sleep, startNotificationServer, textOf, waitUntil,
} from './app.mjs';

let cleanup = [];
afterEach(async () => {
  for (const c of cleanup.reverse()) await c();
  cleanup = [];
});

/** The app with a stand-in detector, mock camera and notification server; storage preset. */
async function start({ detector = 'monitoring', storage = {}, env = {}, action = 'default' } = {}) {
  const home = makeHome();
  Object.assign(home.env, env);
  home.env.MORVO_TEST_ARGS_LOG = join(home.root, 'detector-args.log');
  home.env.MORVO_TEST_TRIGGER = join(home.root, 'trigger');
  const notifications = await startNotificationServer(home, action);
  const binary = installApp(home, detector);
  const app = await launch(home, { binary, args: ['--mock-camera'] });
  cleanup.push(async () => {
    try {
      await app.stop();
    } finally {
      notifications.stop();
      home.remove();
    }
  });
  const s = app.session;
  if (Object.keys(storage).length) {
    await s.execute(
      `for (const [k, v] of Object.entries(arguments[0])) localStorage.setItem(k, v); location.reload(); return true;`,
      [storage],
    );
    await sleep(300);
    await s.waitFor('return document.readyState === "complete" && !!window.__MORVO_IPC__');
  }
  await s.waitFor(`return !!document.querySelector('app-detection')`);
  const status = () => textOf(s, '[data-testid="detection-status"]');
  const args = () =>
    existsSync(home.env.MORVO_TEST_ARGS_LOG) ? readFileSync(home.env.MORVO_TEST_ARGS_LOG, 'utf8').trim().split('\n') : [];
  return { home, app, s, status, notifications, args, binary };
}

test('Inactive, then Initializing, then Active; the preview waits for frames; stop leaves nothing running', async () => {
  const { s, status, binary } = await start({ env: { MORVO_TEST_READY_DELAY: '4' } });
  assert.equal(await status(), 'Inactive');
  await click(s, 'app-detection .main-button.start');
  await waitUntil(async () => (await status()) === 'Initializing', 6000, 'Initializing');
  assert.equal(await textOf(s, 'app-detection .camera-overlay p'), 'Initializing camera...');
  await waitUntil(async () => (await status()) === 'Active', 8000, 'Active');
  assert.equal(await textOf(s, 'app-detection .state-title'), 'Session Active');
  // This stand-in hands over no frames: the preview keeps waiting for one.
  await sleep(500);
  assert.equal(await textOf(s, 'app-detection .camera-overlay p'), 'Initializing camera...');

  await click(s, 'app-detection .main-button.stop');
  await waitUntil(async () => (await status()) === 'Inactive', 5000, 'Inactive');
  assert.equal(await s.execute(`return !!document.querySelector('app-camera-preview')`), false);
  assert.equal(processesMatching(binary.replace(/morvo$/, 'resources')).length, 0);

  // The next session reuses the styles the first one added: adding them
  // again with each preview cost the web view about 1 MiB a session.
  await s.execute(`window.__styles = [...document.head.querySelectorAll('style')]; return true;`);
  await click(s, 'app-detection .main-button.start');
  await waitUntil(async () => (await status()) === 'Active', 8000, 'Active again');
  const added = await s.execute(`return [...document.head.querySelectorAll('style')].filter((e) => !window.__styles.includes(e)).length`);
  assert.equal(added, 0);
  await click(s, 'app-detection .main-button.stop');
});

test('a start on its way shows that it is starting and takes no second start', async () => {
  const { s, status, args } = await start({ env: { MORVO_TEST_READY_DELAY: '2' } });
  await click(s, 'app-detection .main-button.start');
  assert.equal(await textOf(s, 'app-detection .main-button.start'), 'Starting...');
  assert.equal(await s.execute(`return document.querySelector('app-detection .main-button.start').disabled`), true);
  await s.execute(`document.querySelector('app-detection .main-button.start').click(); return true;`);
  await waitUntil(async () => (await status()) === 'Active', 10000, 'Active');
  assert.equal(await textOf(s, 'app-detection .error-text'), null);
  assert.equal(args().length, 1);
});

test('a start that meets a detector started elsewhere shows the refusal alone', async () => {
  const { s, status } = await start();
  // Started elsewhere just before: the panel's poll has not seen it yet.
  await s.execute(`window.__MORVO_IPC__.invoke('start_detector', { alert: 'silent' }); return true;`);
  await click(s, 'app-detection .main-button.start');
  await waitUntil(async () => (await textOf(s, 'app-detection .error-text')) !== null, 10000, 'the error box');
  assert.equal(await textOf(s, 'app-detection .error-text'), 'Error: Detector is already running');
  assert.equal(await s.execute(`return !!document.querySelector('app-detection .error-details')`), false);
  await waitUntil(async () => (await status()) === 'Active', 8000, 'Active');
  await click(s, '[aria-label="Close error message"]');
  await waitUntil(async () => (await textOf(s, 'app-detection .error-text')) === null, 3000, 'the error box to close');
});

test('a detector that dies during start leads with its reason and keeps its output behind Details', async () => {
  const { s, status } = await start({ detector: 'exit1_two_lines' });
  await click(s, 'app-detection .main-button.start');
  await waitUntil(async () => (await textOf(s, 'app-detection .error-text')) !== null, 8000, 'the error box');
  assert.equal(await textOf(s, 'app-detection .error-text'), 'Error: camera not found');
  assert.equal(await s.execute(`return document.querySelector('app-detection .error-details').open`), false);
  assert.equal(await textOf(s, 'app-detection .error-details summary'), 'Details');
  const text = await s.execute(`return document.querySelector('app-detection .error-details pre').textContent`);
  assert.match(text, /^Error: Detector exited during startup with status 256 \(exit code 1\)\. Recent logs:\n/);
  assert.match(text, /\[Python stdout\] loading camera/);
  assert.match(text, /\[Python stderr\] camera not found/);
  assert.equal(await status(), 'Inactive');
});

test('silent mode while running restarts the detector with the silent alert', async () => {
  const { s, status, args } = await start({ storage: { selectedAlert: 'soft-bell.mp3', alertVolume: '60' } });
  await click(s, 'app-detection .main-button.start');
  await waitUntil(async () => (await status()) === 'Active', 8000, 'Active');
  assert.deepEqual(args(), ['--alert soft-bell.mp3 --volume 60']);
  await click(s, 'app-detection .switch');
  await waitUntil(async () => (await textOf(s, 'app-detection .silent-state')) === 'Muted (Visual Only)', 3000, 'muted');
  await waitUntil(() => args().length === 2, 8000, 'the restart');
  assert.equal(args()[1], '--alert silent --volume 60');
  assert.equal(await s.execute(`return localStorage.getItem('silentMode')`), 'true');
});

test('a new detection raises exactly one notification, whose click opens the journal', async () => {
  const { s, status, home, notifications } = await start({
    storage: { notificationSettings: JSON.stringify({ enabled: true, permission: 'granted' }) },
  });
  await click(s, 'app-detection .main-button.start');
  await waitUntil(async () => (await status()) === 'Active', 8000, 'Active');
  await sleep(3500); // the listener has read the log once
  writeFileSync(home.env.MORVO_TEST_TRIGGER, '');
  await waitUntil(() => notifications.shown().length > 0, 10000, 'a notification');
  await sleep(4000); // another listener tick: still one
  const shown = notifications.shown();
  assert.equal(shown.length, 1);
  assert.match(shown[0], /'summary': <'Nail Biting Detected'>/);
  // Desktops match the notification to the installed entry's name and icon.
  assert.match(shown[0], /'desktop_entry': <'com.app.morvo'>/);
  assert.match(shown[0], /'body': <"I'm detecting you're biting your nails, let's talk about it">/);
  notifications.click();
  await s.waitFor(`return location.pathname === '/journal' && document.querySelector('app-page-header h1')?.textContent === 'Journal'`);
});

test('"Not biting" on the notification marks its detection, which the dashboard then leaves out', async () => {
  const { s, status, home, notifications } = await start({
    storage: { notificationSettings: JSON.stringify({ enabled: true, permission: 'granted' }) },
    action: 'not-biting',
  });
  await click(s, 'app-detection .main-button.start');
  await waitUntil(async () => (await status()) === 'Active', 8000, 'Active');
  await sleep(3500); // the listener has read the log once
  writeFileSync(home.env.MORVO_TEST_TRIGGER, '');
  await waitUntil(() => notifications.shown().length > 0, 10000, 'a notification');
  assert.match(notifications.shown()[0], /'actions': <\['default', 'Open', 'not-biting', 'Not biting', 'open-journal', 'Open journal'\]>/);
  // Another program of the session forging the server's signal, to all and
  // to each client in turn, marks nothing.
  const marks = join(home.appData, 'morvo_detection_marks.json');
  const forge = (...dest) => execFileSync('gdbus', ['emit', '--session', ...dest, '--object-path', '/org/freedesktop/Notifications',
    '--signal', 'org.freedesktop.Notifications.ActionInvoked', '1', 'not-biting'], { env: home.env });
  forge();
  const names = execFileSync('gdbus', ['call', '--session', '--dest', 'org.freedesktop.DBus', '--object-path', '/org/freedesktop/DBus',
    '--method', 'org.freedesktop.DBus.ListNames'], { env: home.env, encoding: 'utf8' }).match(/':[0-9.]+'/g);
  for (const name of names) forge('--dest', name.slice(1, -1));
  await sleep(1500);
  assert.equal(existsSync(marks), false, 'a forged action marked a detection');
  notifications.click();
  await waitUntil(() => existsSync(marks), 5000, 'the mark');
  const lines = readFileSync(join(home.appData, 'morvo_detections.log'), 'utf8').split('\n').filter((l) => /^\d{4}-/.test(l));
  assert.deepEqual(JSON.parse(readFileSync(marks, 'utf8')).notBiting, [lines.at(-1).slice(0, 19)]);
  assert.equal(await s.execute('return location.pathname'), '/home'); // no window or journal for this one
  await click(s, 'nav a.nav-item[href="/dashboard"]');
  await s.waitFor(`return document.querySelector('[data-testid="left-out"]')?.textContent.trim() === '1 marked as not biting'`, 8000);
});

test('a stored dark theme paints dark from the start', async () => {
  const { s } = await start({ storage: { 'theme-preference': 'dark' } });
  assert.equal(await s.execute(`return document.documentElement.classList.contains('dark')`), true);
  assert.equal(await s.execute(`return getComputedStyle(document.body).backgroundColor`), 'rgb(29, 32, 39)');
  // The class is set by the document's first script, before the app boots.
  const early = await s.execute(`return document.querySelector('head script')?.textContent.includes('theme-preference')`);
  assert.equal(early, true);
});

test('closing the window while the detector starts ends both at once', async () => {
  // Ready only after 10 s: the start-up watch runs its full 3 s.
  const { s, home, binary } = await start({ env: { MORVO_TEST_READY_DELAY: '10' } });
  await s.execute(`window.__MORVO_IPC__.invoke('start_detector', { alert: 'silent' }); return true;`);
  const resources = binary.replace(/morvo$/, 'resources');
  await waitUntil(() => processesMatching(resources).length === 1, 3000, 'the detector to start');
  const closed = Date.now();
  await s.closeWindow().catch(() => {}); // the app may end before the driver answers
  await waitUntil(() => home.readBackendLog().includes('[INFO] Application shutting down'), 5000, 'the app to end');
  assert.ok(Date.now() - closed < 1500, `the close took ${Date.now() - closed} ms`);
  await waitUntil(() => processesMatching(resources).length === 0, 2000, 'the detector to go');
});
