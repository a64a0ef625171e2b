// Morvo in the panel: the tray item as a stand-in panel sees it, its menu
// driving detection, and closing the window to the tray.
import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { join } from 'node:path';
import { appendFileSync } from 'node:fs';
import {
  buildDir, click, installApp, launch, makeHome, processesMatching, sleep, startNotificationServer, waitUntil,
} from './app.mjs';

let cleanup = [];
afterEach(async () => {
  for (const c of cleanup.reverse()) await c();
  cleanup = [];
});

/**
 * The stand-in panel ('no-host': a watcher without a host), and the first item
 * that registers with it: {sender, path}; hostGoes() takes its host away.
 */
async function panel(home, ...args) {
  const watcher = spawn(join(buildDir, 'tests', 'fake_status_watcher'), args, { env: home.env, stdio: ['ignore', 'pipe', 'inherit'] });
  cleanup.push(async () => watcher.kill('SIGTERM'));
  let out = '';
  watcher.stdout.on('data', (d) => (out += d));
  await waitUntil(() => out.includes('ready'), 5000, 'the panel');
  const item = async () => {
    await waitUntil(() => /^item /m.test(out), 10000, 'the tray item');
    const [, sender, service] = /^item (\S+) (\S+)$/m.exec(out);
    return { sender, path: service.startsWith('/') ? service : '/StatusNotifierItem' };
  };
  item.hostGoes = () => watcher.kill('SIGUSR1');
  return item;
}

const gdbus = (home, dest, path, method, ...args) =>
  execFileSync('gdbus', ['call', '--session', '--dest', dest, '--object-path', path, '--method', method, '--', ...args], {
    env: home.env,
    encoding: 'utf8',
  });
const property = (home, item, name) =>
  /<(?:objectpath )?'([^']*)'>/.exec(gdbus(home, item.sender, item.path, 'org.freedesktop.DBus.Properties.Get', 'org.kde.StatusNotifierItem', name))[1];

/** The menu's entries as the panel reads them: label, id, visible. */
function menu(home, item) {
  const layout = gdbus(home, item.sender, property(home, item, 'Menu'), 'com.canonical.dbusmenu.GetLayout', '0', '-1', '@as []');
  return [...layout.matchAll(/\((\d+), \{([^}]*)\}/g)]
    .map(([, id, props]) => ({ id, label: /'label': <'([^']*)'>/.exec(props)?.[1], visible: !/'visible': <false>/.test(props) }))
    .filter((e) => e.label);
}
function choose(home, item, label) {
  const entry = menu(home, item).find((e) => e.label === label);
  assert.ok(entry?.visible, `${label} is offered`);
  gdbus(home, item.sender, property(home, item, 'Menu'), 'com.canonical.dbusmenu.Event', entry.id, 'clicked', '<0>', '0');
}
const visibleLabels = (home, item) => menu(home, item).filter((e) => e.visible).map((e) => e.label);
/** The map state of the main window (the widest of the windows named Morvo). */
function mapState() {
  const windows = [...execFileSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8' }).matchAll(/(0x[0-9a-f]+) "Morvo": .*?(\d+)x\d+\+/g)];
  const [id] = windows.sort((a, b) => Number(b[2]) - Number(a[2]))[0].slice(1);
  return /Map State: (\S+)/.exec(execFileSync('xwininfo', ['-id', id], { encoding: 'utf8' }))?.[1];
}

async function start() {
  const home = makeHome();
  const binary = installApp(home, 'watching');
  const item = await panel(home);
  const app = await launch(home, { binary });
  cleanup.push(async () => {
    await app.stop();
    home.remove();
  });
  const detector = join(home.root, 'app', 'resources', '_up_', 'python', 'dist', 'morvo', 'morvo');
  return { home, app, binary, item: await item(), running: () => processesMatching(detector).length === 1 };
}

test('the tray shows stopped, watching and paused, and its menu starts, pauses and resumes', async () => {
  const { home, app, item, running } = await start();
  assert.equal(property(home, item, 'Id'), 'com.app.morvo');
  assert.equal(property(home, item, 'IconName'), 'com.app.morvo-stopped');
  assert.deepEqual(visibleLabels(home, item), ['Stopped', 'Start', 'Open Morvo', 'Quit']);

  // The page hands its alert settings over as it starts.
  await app.session.invoke('remember_detector_settings', { alert: 'silent', volume: 30 });
  choose(home, item, 'Start');
  await waitUntil(running, 8000, 'the detector');
  await waitUntil(() => property(home, item, 'IconName') === 'com.app.morvo-watching', 5000, 'the watching icon');
  assert.deepEqual(visibleLabels(home, item), [
    'Watching', 'Stop', 'Pause for 15 minutes', 'Pause for an hour', 'Pause until tomorrow', 'Open Morvo', 'Quit',
  ]);
  assert.ok(home.readBackendLog().includes('[INFO] Alert argument: silent'));

  choose(home, item, 'Pause for an hour');
  await waitUntil(() => !running(), 5000, 'the pause');
  await waitUntil(() => property(home, item, 'IconName') === 'com.app.morvo-paused', 5000, 'the paused icon');
  // The page learns of it on its own beat.
  await app.session.waitFor(`return !!document.querySelector('[data-testid="paused"]')`, 8000);

  // The status line says until when; Stop is offered while paused too.
  const until = new Date(Date.now() + 3600e3);
  const hhmm = `${String(until.getHours()).padStart(2, '0')}:${String(until.getMinutes()).padStart(2, '0')}`;
  const [status, ...offered] = visibleLabels(home, item);
  assert.match(status, new RegExp(`^Paused until (tomorrow )?${hhmm}$`));
  assert.deepEqual(offered, ['Stop', 'Resume', 'Open Morvo', 'Quit']);
  choose(home, item, 'Resume');
  await waitUntil(running, 8000, 'the detector again');
  await waitUntil(() => property(home, item, 'IconName') === 'com.app.morvo-watching', 5000, 'watching again');
  choose(home, item, 'Stop');
  await waitUntil(() => !running(), 5000, 'the stop');
  assert.match(home.readBackendLog(), /\[INFO\] Tray: stop/);

  // Stopping a pause ends it for good: nothing starts by itself.
  choose(home, item, 'Start');
  await waitUntil(running, 8000, 'the detector');
  await waitUntil(() => visibleLabels(home, item)[0] === 'Watching', 5000, 'watching');
  choose(home, item, 'Pause for 15 minutes');
  await waitUntil(() => property(home, item, 'IconName') === 'com.app.morvo-paused', 5000, 'paused');
  choose(home, item, 'Stop');
  await waitUntil(() => property(home, item, 'IconName') === 'com.app.morvo-stopped', 5000, 'stopped');
  assert.deepEqual(visibleLabels(home, item), ['Stopped', 'Start', 'Open Morvo', 'Quit']);
  assert.deepEqual(await app.session.invoke('get_watch_state'), { value: { until: null, waiting: false, locked: false } });
});

test('while the screen is locked the tray says so and offers Stop, not Resume; unlocking resumes', async () => {
  const home = makeHome();
  const binary = installApp(home, 'watching');
  const saver = spawn(join(buildDir, 'tests', 'fake_screen_saver'), [], { env: home.env, stdio: ['ignore', 'pipe', 'inherit'] });
  cleanup.push(async () => saver.kill('SIGTERM'));
  await new Promise((resolve) => saver.stdout.once('data', resolve));
  const item = await panel(home);
  const app = await launch(home, { binary });
  cleanup.push(async () => {
    await app.stop();
    home.remove();
  });
  const tray = await item();
  const detector = join(home.root, 'app', 'resources', '_up_', 'python', 'dist', 'morvo', 'morvo');
  await app.session.invoke('start_detector', { alert: 'silent' });
  await waitUntil(() => visibleLabels(home, tray)[0] === 'Watching', 5000, 'watching');
  saver.kill('SIGUSR1'); // locks
  await waitUntil(() => visibleLabels(home, tray)[0] === 'Paused while the screen is locked', 8000, 'the locked status');
  assert.equal(processesMatching(detector).length, 0);
  assert.deepEqual(visibleLabels(home, tray).slice(1), ['Stop', 'Open Morvo', 'Quit']);
  saver.kill('SIGUSR1'); // unlocks
  await waitUntil(() => visibleLabels(home, tray)[0] === 'Watching', 10000, 'watching again');
});

test('with keep watching on, closing hides the window, detection goes on, the page catches up on the log when shown, and the tray opens and quits', async () => {
  const { home, app, item, running } = await start();
  const s = app.session;
  await click(s, 'nav a.nav-item[href="/settings"]');
  await s.waitFor(`return !!document.querySelector('.keep-watching app-switch button')`);
  await click(s, '.keep-watching app-switch button');
  assert.equal(await s.execute(`return localStorage.getItem('keepWatching')`), 'true');
  await s.invoke('start_detector', { alert: 'silent' });
  assert.ok(running());
  await app.session.closeWindow();
  await waitUntil(() => mapState() === 'IsUnMapped', 5000, 'the window to hide');
  assert.ok(home.readBackendLog().includes('[INFO] Main window closed to the tray: detection goes on'));
  await sleep(1000);
  assert.ok(running());

  // A line logged while the page rests, detection stopped (so no poller of
  // the page reads the log by itself): the backend reads it, and the page's
  // cards read it as soon as the window is shown.
  choose(home, item, 'Stop');
  await waitUntil(() => !running(), 5000, 'the detector to stop');
  const reads = () => home.readBackendLog().split('Reading Python detection log file').length - 1;
  const pad = (n) => String(n).padStart(2, '0');
  const d = new Date();
  const before = reads();
  appendFileSync(join(home.appData, 'morvo_detections.log'),
    `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())} ${pad(d.getHours())}:${pad(d.getMinutes())}:${pad(d.getSeconds())} Nail biting detected\n`);
  await waitUntil(() => reads() > before, 2500, 'the backend to read the log');
  await sleep(1500);
  const whileHidden = reads();
  choose(home, item, 'Open Morvo');
  await waitUntil(() => mapState() === 'IsViewable', 5000, 'the window back');
  await waitUntil(() => reads() > whileHidden, 2500, 'the page to read the log');

  choose(home, item, 'Quit');
  await waitUntil(() => home.readBackendLog().includes('[INFO] Application shutting down'), 10000, 'the app to end');
});

/** The app with keep watching on and the detector running, and the settings page shown. */
async function watchingWithKeepWatchingOn(panelArgs) {
  const home = makeHome();
  const binary = installApp(home, 'watching');
  const item = panelArgs ? await panel(home, ...panelArgs) : null;
  const app = await launch(home, { binary });
  cleanup.push(async () => {
    await app.stop();
    home.remove();
  });
  const detector = join(home.root, 'app', 'resources', '_up_', 'python', 'dist', 'morvo', 'morvo');
  const s = app.session;
  await s.invoke('set_keep_watching', { on: true });
  await s.invoke('start_detector', { alert: 'silent' });
  await click(s, 'nav a.nav-item[href="/settings"]');
  await s.waitFor(`return !!document.querySelector('[data-testid="no-panel"]')`);
  return { home, s, item, running: () => processesMatching(detector).length === 1 };
}
const noPanelNote = (s) => s.execute(`return document.querySelector('[data-testid="no-panel"]').textContent.trim()`);
const NO_PANEL = 'No panel to keep Morvo in: closing the window ends it.';

test('without a panel to show the tray item, closing ends the app and the detector, and the settings say why', async () => {
  for (const panelArgs of [null, ['no-host']]) {
    const { home, s, running } = await watchingWithKeepWatchingOn(panelArgs);
    await waitUntil(async () => (await noPanelNote(s)) === NO_PANEL, 5000, 'the note');
    assert.ok(running());
    await s.closeWindow().catch(() => {}); // the app may end before the driver answers
    await waitUntil(() => home.readBackendLog().includes('[INFO] Application shutting down'), 10000, 'the app to end');
    assert.ok(!home.readBackendLog().includes('closed to the tray'), String(panelArgs));
    await waitUntil(() => !running(), 5000, 'the detector to end with it');
    for (const c of cleanup.splice(0).reverse()) await c();
  }
});

test('a panel whose host goes away brings a hidden window back; closing then ends the app', async () => {
  // Hidden in the panel as its host goes: the window comes back (the driver
  // took it for closed, so the panel's menu ends the app).
  let { home, item, s, running } = await watchingWithKeepWatchingOn([]);
  let tray = await item();
  assert.equal(await noPanelNote(s), '');
  await s.closeWindow();
  await waitUntil(() => mapState() === 'IsUnMapped', 5000, 'the window to hide');
  item.hostGoes();
  await waitUntil(() => mapState() === 'IsViewable', 5000, 'the window back');
  assert.ok(home.readBackendLog().includes('[INFO] The panel went away: the window closed to it is shown again'));
  assert.ok(running());
  choose(home, tray, 'Quit');
  await waitUntil(() => !running(), 10000, 'the app and the detector to end');
  for (const c of cleanup.splice(0).reverse()) await c();

  // Gone while the window is shown: the settings say so, and closing ends the app.
  ({ home, item, s, running } = await watchingWithKeepWatchingOn([]));
  await item();
  item.hostGoes();
  await waitUntil(async () => (await noPanelNote(s)) === NO_PANEL, 5000, 'the note');
  await s.closeWindow().catch(() => {});
  await waitUntil(() => home.readBackendLog().includes('[INFO] Application shutting down'), 10000, 'the app to end');
  await waitUntil(() => !running(), 5000, 'the detector to end with it');
});

test('a left click on the icon (the panel calls Activate) opens a window closed to the tray', async () => {
  const { home, app, item } = await start();
  await app.session.invoke('set_keep_watching', { on: true });
  await app.session.closeWindow();
  await waitUntil(() => mapState() === 'IsUnMapped', 5000, 'the window to hide');
  gdbus(home, item.sender, item.path, 'org.kde.StatusNotifierItem.Activate', '0', '0');
  await waitUntil(() => mapState() === 'IsViewable', 5000, 'the window back');
  assert.ok(home.readBackendLog().includes('[INFO] Tray: open (left click)'));
});

test('a second launch brings a window closed to the tray back', async () => {
  const { home, app, binary } = await start();
  await app.session.invoke('set_keep_watching', { on: true });
  await app.session.closeWindow();
  await waitUntil(() => mapState() === 'IsUnMapped', 5000, 'the window to hide');
  execFileSync(binary, [], { env: home.env, timeout: 10000 });
  await waitUntil(() => mapState() === 'IsViewable', 5000, 'the window back');
});

test('a window closed to the tray rests, and a detection still raises its notification', async () => {
  const home = makeHome();
  const notifications = await startNotificationServer(home);
  cleanup.push(async () => notifications.stop());
  await panel(home);
  const { app, running } = await (async () => {
    const binary = installApp(home, 'watching');
    const app = await launch(home, { binary });
    cleanup.push(async () => {
      await app.stop();
      home.remove();
    });
    const detector = join(home.root, 'app', 'resources', '_up_', 'python', 'dist', 'morvo', 'morvo');
    return { app, running: () => processesMatching(detector).length === 1 };
  })();
  const s = app.session;
  await s.execute(`localStorage.setItem('notificationSettings', JSON.stringify({ enabled: true, permission: 'granted' }));
    localStorage.setItem('keepWatching', 'true'); window.__reloading = true; setTimeout(() => location.reload(), 0); return true;`);
  await s.waitFor('return !window.__reloading && document.readyState === "complete" && !!document.querySelector("app-detection .main-button")');
  await click(s, 'app-detection .main-button.start');
  await waitUntil(running, 8000, 'the detector');
  await s.closeWindow();
  await waitUntil(() => mapState() === 'IsUnMapped', 5000, 'the window to hide');
  await waitUntil(() => home.readBackendLog().includes('morvo_app_lib: Main window hidden: the backend follows the detection log'), 5000, 'the backend to follow the log');

  const pad = (n) => String(n).padStart(2, '0');
  const d = new Date();
  appendFileSync(join(home.appData, 'morvo_detections.log'),
    `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())} ${pad(d.getHours())}:${pad(d.getMinutes())}:${pad(d.getSeconds())} Nail biting detected\n`);
  await waitUntil(() => notifications.shown().some((n) => n.includes('Nail Biting Detected')), 10000, 'the notification');
});
