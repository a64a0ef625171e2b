// The application window end to end: title, invoke channel, backend log,
// single instance and closing.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { appBinary, click, launch, makeHome, waitUntil, sleep } from './app.mjs';

const home = makeHome();
const machine = execFileSync('uname', ['-m'], { encoding: 'utf8' }).trim();
let app;

before(async () => {
  app = await launch(home);
});

after(async () => {
  await app?.stop();
  home.remove();
});

/** The log's messages, without their timestamps. */
function messages() {
  return home.readBackendLog().split('\n').filter(Boolean).map((l) => l.slice(l.indexOf(' ') + 1));
}

test('the window shows the embedded UI titled Morvo at 1600 x 1000', async () => {
  assert.equal(await app.session.title(), 'Morvo');
  assert.match(await app.session.url(), /^morvo:\/\/localhost\//);
  const rect = await app.session.windowRect();
  assert.equal(rect.width, 1600);
  assert.equal(rect.height, 1000);
});

test('the page gets answers and exact error texts through the invoke channel', async () => {
  await app.session.waitFor(`return document.querySelector('app-page-header h1')?.textContent === 'Home'`);
  const greeting = await app.session.invoke('greet', { name: 'Morvo' });
  assert.match(greeting.value, /^Hello, Morvo/);
  assert.deepEqual(await app.session.invoke('get_detector_status'), { value: false });
  assert.deepEqual(await app.session.invoke('start_detector', {}), {
    error: 'invalid args `alert` for command `start_detector`: command start_detector missing required key alert',
  });
  assert.deepEqual(await app.session.invoke('start_detector', { alert: 'beep-warning.mp3', volume: 300 }), {
    error: 'invalid args `volume` for command `start_detector`: invalid value: integer `300`, expected u8',
  });
  // A lone surrogate (text cut through an emoji) arrives as U+FFFD.
  const cut = await app.session.invoke('greet', { name: 'x\ud800y\udc00' });
  assert.equal(cut.value, 'Hello, x\ufffdy\ufffd! You\'ve been greeted from C++!');
  const path = await app.session.invoke('get_log_file_path_cmd');
  assert.equal(path.value, `${home.appData}/morvo_detections.log`);
});

test('every call is answered: lone surrogates in names, objects too deep to send, and no raw channel', async () => {
  const s = app.session;
  // A name cut through an emoji is cleaned like a value, and the call goes through.
  const cut = await s.invoke('greet', { ['na\ud800'.slice(0, 3)]: 'x', ['b\udc00']: 1, name: 'Ada' });
  assert.match(cut.value, /^Hello, Ada/);
  // Nested 50,000 deep: refused at once, with the reason.
  const deep = await s.executeAsync(`let o = {}; for (let i = 0; i < 50000; i++) o = { a: o };
    const late = setTimeout(() => done('no answer'), 5000);
    window.__MORVO_IPC__.invoke('greet', o).then((v) => done(['answered', v]), (e) => { clearTimeout(late); done(['refused', e]); });`);
  assert.deepEqual(deep, ['refused', 'Maximum call stack size exceeded.']);
  // Page scripts cannot post to the backend but through the bridge.
  assert.equal(await s.execute(`return typeof window.webkit?.messageHandlers?.morvo`), 'undefined');
  // A stray reply event is ignored, and calls go on.
  await s.execute(`document.dispatchEvent(new CustomEvent('morvo-invoke-reply', { detail: '{"id": 1' })); return true;`);
  assert.deepEqual(await s.invoke('get_detector_status'), { value: false });
});

test('the first launch switches launching at login on', async () => {
  const entry = join(home.env.XDG_CONFIG_HOME, 'autostart', 'Morvo.desktop');
  await waitUntil(() => existsSync(entry), 5000, 'the autostart entry');
  assert.match(readFileSync(entry, 'utf8'), new RegExp(`\nExec="${appBinary}"\n`));
  assert.equal(await app.session.execute(`return localStorage.getItem('hasEnabledAutostart')`), 'true');
});

test('a right click opens no context menu', async () => {
  const prevented = await app.session.execute(`const e = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    document.querySelector('main').dispatchEvent(e); return e.defaultPrevented;`);
  assert.equal(prevented, true);
});

test('every sidebar target shows a page, and an unknown path the home page', async () => {
  const targets = await app.session.execute(
    `return [...document.querySelectorAll('nav a.nav-item')].map((a) => a.getAttribute('href'))`,
  );
  assert.deepEqual(targets, ['/home', '/dashboard', '/journal', '/settings']);
  for (const target of targets) {
    await click(app.session, `nav a.nav-item[href="${target}"]`);
    await app.session.waitFor(`return !!document.querySelector('main app-page-header h1')?.textContent.trim()`);
  }
  await app.session.execute(`location.href = '/no-such-page'; return true;`);
  await app.session.waitFor(`return location.pathname === '/home' && !!window.__MORVO_IPC__`);
  await app.session.waitFor(`return document.querySelector('app-page-header h1')?.textContent === 'Home'`);
});

test('the page cannot leave the app origin', async () => {
  await app.session.execute(`location.href = 'https://example.invalid/'; return true;`);
  await sleep(500);
  assert.match(await app.session.url(), /^morvo:\/\/localhost\//);
  assert.equal(await app.session.title(), 'Morvo');
});

test('the backend log holds the start-up lines in order', () => {
  const rule = '='.repeat(58);
  const expected = [
    `[INFO] ${rule}`,
    '[INFO] Morvo Backend Logging Initialized',
    `[INFO] Log file: ${home.backendLog}`,
    `[INFO] ${rule}`,
    '[INFO] Starting Morvo application',
    '[INFO] Platform: linux',
    `[INFO] Architecture: ${machine}`,
    '[INFO] Application setup complete',
    '[INFO] App name: Morvo',
    '[INFO] App version: 1.0.0',
  ];
  assert.deepEqual(messages().filter((m) => !m.startsWith('[DEBUG]')).slice(0, expected.length), expected);
});

test('a second launch hands over to the running instance and ends', async () => {
  const before = messages().length;
  const second = spawnSync(appBinary, [], { env: home.env, timeout: 15000 });
  assert.equal(second.status, 0);
  await waitUntil(
    () => messages().includes('[INFO] Single instance detected, focusing existing window'),
    5000,
    'the single-instance line',
  );
  const added = messages().slice(before).filter((m) => !m.startsWith('[DEBUG]'));
  assert.deepEqual(added.slice(4, 7), [
    '[INFO] Starting Morvo application',
    '[INFO] Platform: linux',
    `[INFO] Architecture: ${machine}`,
  ]);
  assert.ok(!added.includes('[INFO] Application setup complete'));
  // The first instance still answers.
  assert.deepEqual(await app.session.invoke('get_detector_ready'), { value: false });
});

test('closing the window ends the app through the close handler', async () => {
  await app.session.closeWindow();
  await waitUntil(() => messages().includes('[INFO] Application shutting down'), 10000, 'the app to end');
  const m = messages();
  assert.ok(m.indexOf('[INFO] Main window closing - cleaning up Python process') < m.indexOf('[INFO] Application shutting down'));
  assert.ok(!m.some((l) => l.startsWith('[INFO] Killing Python process')));
});
