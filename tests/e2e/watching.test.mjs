// Living with Morvo all day: the camera it watches through.
import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { spawn } from 'node:child_process';
import { buildDir, click, installApp, launch, makeHome, processesMatching, sleep, textOf, waitUntil } from './app.mjs';

let cleanup = [];
afterEach(async () => {
  for (const c of cleanup.reverse()) await c();
  cleanup = [];
});

// V4L2 answers of a laptop with a docked webcam: each camera has a metadata node beside it.
const CAPTURE = 0x1;
const META = 0x800000;
const laptop = {
  video0: { card: 'Integrated Camera: Integrated C', caps: CAPTURE },
  video1: { card: 'Integrated Camera: Integrated C', caps: META },
  video4: { card: 'HD Pro Webcam C920', caps: CAPTURE },
  video5: { card: 'HD Pro Webcam C920', caps: META },
};

async function start(answers) {
  const home = makeHome();
  const binary = installApp(home, 'echo_args');
  const file = join(home.root, 'v4l2.json');
  writeFileSync(file, JSON.stringify(answers));
  home.env.MORVO_V4L2_ANSWERS = file;
  delete home.env.MORVO_DETECTOR_SOURCE;
  const app = await launch(home, { binary });
  cleanup.push(async () => {
    await app.stop();
    home.remove();
  });
  return { home, s: app.session, answer: (a) => writeFileSync(file, JSON.stringify(a)) };
}

const cameraOptions = (s) =>
  s.execute(`return [...document.querySelectorAll('app-camera-choice [role="option"]')].map((o) => o.textContent.trim())`);

test('the settings list the capture cameras by name, and the detector watches through the chosen one', async () => {
  const { home, s, answer } = await start(laptop);
  await click(s, 'nav a.nav-item[href="/settings"]');
  await s.waitFor(`return !!document.querySelector('app-camera-choice .dropdown-button')`);
  assert.equal(await textOf(s, 'app-camera-choice .dropdown-button'), 'Integrated Camera: Integrated C');
  await click(s, 'app-camera-choice .dropdown-button');
  assert.deepEqual(await cameraOptions(s), ['Integrated Camera: Integrated C', 'HD Pro Webcam C920']);
  await click(s, 'app-camera-choice [role="option"]:nth-child(2)');
  assert.equal(await s.execute(`return localStorage.getItem('cameraDevice')`), '/dev/video4');

  await click(s, 'nav a.nav-item[href="/home"]');
  await click(s, 'app-detection .main-button.start');
  await waitUntil(async () => (await s.invoke('get_detector_logs')).value.includes('[Python stdout] source: 4'), 8000, 'the source');
  assert.ok(home.readBackendLog().includes('[INFO] Camera: HD Pro Webcam C920 (/dev/video4)'));
  await s.invoke('stop_detector');

  // Undocked: the webcam is gone, the built-in camera stands in, and the settings say so.
  answer({ video0: laptop.video0, video1: laptop.video1 });
  await click(s, 'nav a.nav-item[href="/settings"]');
  await s.waitFor(`return !!document.querySelector('[data-testid="camera-missing"]')`);
  assert.equal(
    await textOf(s, '[data-testid="camera-missing"]'),
    'The camera you chose (/dev/video4) is not connected: Integrated Camera: Integrated C is used until it is back.',
  );
  await click(s, 'nav a.nav-item[href="/home"]');
  await s.waitFor(`return !!document.querySelector('app-detection .main-button.start')`, 5000);
  await click(s, 'app-detection .main-button.start');
  await waitUntil(async () => (await s.invoke('get_detector_logs')).value.includes('[Python stdout] source: 0'), 8000, 'the fallback');
  assert.ok(home.readBackendLog().includes('[WARN] The chosen camera (/dev/video4) is not connected; using Integrated Camera: Integrated C instead'));
});

test('with no capture device the settings say so', async () => {
  const { s } = await start({ video1: laptop.video1 });
  await click(s, 'nav a.nav-item[href="/settings"]');
  await s.waitFor(`return !!document.querySelector('[data-testid="no-camera"]')`);
  assert.equal(await textOf(s, '[data-testid="no-camera"]'), 'No camera found. Please connect a camera and try again.');
});

test('a busy camera is waited for, at start and when a call takes it, until the user stops waiting', async () => {
  const home = makeHome();
  const binary = installApp(home, 'busy_camera');
  const busy = join(home.root, 'camera-busy');
  writeFileSync(busy, '');
  home.env.MORVO_TEST_BUSY_FILE = busy;
  home.env.MORVO_CAMERA_RETRY_MS = '1000';
  const app = await launch(home, { binary });
  cleanup.push(async () => {
    await app.stop();
    home.remove();
  });
  const s = app.session;
  const label = () => textOf(s, 'app-detection .status-label');
  const detector = join(home.root, 'app', 'resources', '_up_', 'python', 'dist', 'morvo', 'morvo');

  await click(s, 'app-detection .main-button.start');
  await s.waitFor(`return !!document.querySelector('[data-testid="waiting"]')`, 8000);
  assert.equal(await textOf(s, '[data-testid="waiting"] .state-title'), 'Waiting for the camera (in use by another program)');
  assert.equal(await label(), 'Waiting');
  assert.equal(await s.execute(`return !!document.querySelector('app-detection .error-box')`), false);
  assert.match(home.readBackendLog(), /\[WARN\] Waiting for the camera \(in use by another program\): trying again every 1 s/);

  // The call ends: the camera is free, and detection starts by itself.
  rmSync(busy);
  await s.waitFor(`return document.querySelector('app-detection .status-label')?.textContent.trim() === 'Active'`, 10000);
  assert.ok(home.readBackendLog().includes('[INFO] The camera is free again: detection resumed'));

  // A call takes the camera while watching: waiting again, no error.
  writeFileSync(busy, '');
  await s.waitFor(`return !!document.querySelector('[data-testid="waiting"]')`, 10000);
  assert.equal(await s.execute(`return !!document.querySelector('app-detection .error-box')`), false);

  await click(s, 'app-detection .stop-waiting');
  await s.waitFor(`return document.querySelector('app-detection .status-label')?.textContent.trim() === 'Inactive'`);
  assert.ok(home.readBackendLog().includes('[INFO] Stopped waiting for the camera'));
  rmSync(busy);
  await sleep(2500);
  assert.equal(processesMatching(detector).length, 0);
});

test('detection steps aside while the screen is locked and resumes on unlock', async () => {
  const home = makeHome();
  const binary = installApp(home, 'watching');
  const saver = spawn(join(buildDir, 'tests', 'fake_screen_saver'), [], { env: home.env, stdio: ['ignore', 'pipe', 'inherit'] });
  await new Promise((resolve) => saver.stdout.once('data', resolve));
  const app = await launch(home, { binary });
  cleanup.push(async () => {
    await app.stop();
    saver.kill('SIGTERM');
    home.remove();
  });
  const s = app.session;
  const detector = join(home.root, 'app', 'resources', '_up_', 'python', 'dist', 'morvo', 'morvo');
  const running = () => processesMatching(detector).length === 1;

  await click(s, 'app-detection .main-button.start');
  await s.waitFor(`return document.querySelector('app-detection .status-label')?.textContent.trim() === 'Active'`, 8000);
  saver.kill('SIGUSR1'); // the screen locks
  await waitUntil(() => !running(), 5000, 'the camera to be let go');
  await waitUntil(() => home.readBackendLog().includes('[INFO] Screen locked: detection steps aside until it is unlocked'), 3000, 'the log');
  await s.waitFor(`return !!document.querySelector('[data-testid="locked"]')`, 8000);
  assert.equal(await textOf(s, '[data-testid="locked"] .state-title'), 'Paused while the screen is locked');
  assert.equal(await s.execute(`return !!document.querySelector('app-detection .error-box')`), false);

  saver.kill('SIGUSR1'); // unlocked
  await waitUntil(running, 8000, 'the detector to start again');
  await s.waitFor(`return document.querySelector('app-detection .status-label')?.textContent.trim() === 'Active'`, 8000);
  assert.ok(home.readBackendLog().includes('[INFO] Screen unlocked: detection resumes'));

  // Locked while stopped: nothing starts at the unlock.
  await click(s, 'app-detection .main-button.stop');
  await waitUntil(() => !running(), 5000, 'the stop');
  saver.kill('SIGUSR1');
  const plain = (line) => home.readBackendLog().split('\n').some((l) => l.endsWith(line));
  await waitUntil(() => plain('[INFO] Screen locked'), 5000, 'the plain lock');
  saver.kill('SIGUSR1'); // one at a time: signals of a kind do not queue
  await waitUntil(() => plain('[INFO] Screen unlocked'), 5000, 'the plain unlock');
  assert.equal(running(), false);
});
