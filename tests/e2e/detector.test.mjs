// Starting, watching and killing the detector from the real window.
import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { copyFileSync, mkdirSync, chmodSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { buildDir, fixtures, installApp, launch, makeHome, processesMatching, waitUntil, sleep } from './app.mjs';

let cleanup = [];
afterEach(async () => {
  for (const c of cleanup.reverse()) await c();
  cleanup = [];
});

/** An app copy without a packaged detector, run from a folder that holds a stand-in. */
async function startWithWorkingDirectoryDetector() {
  const home = makeHome();
  const binary = installApp(home);
  const work = join(home.root, 'work');
  const detectorDir = join(work, 'python', 'dist', 'morvo');
  mkdirSync(detectorDir, { recursive: true });
  copyFileSync(join(fixtures, 'detectors', 'watching'), join(detectorDir, 'morvo'));
  chmodSync(join(detectorDir, 'morvo'), 0o755);
  const app = await launch(home, { binary, cwd: work });
  cleanup.push(async () => {
    await app.stop();
    home.remove();
  });
  const detectorPattern = `${detectorDir}/morvo`;
  return { home, app, detectorPattern, binary };
}

const messages = (home) =>
  home.readBackendLog().split('\n').filter(Boolean).map((l) => l.slice(l.indexOf(' ') + 1));

test('start from the page, poll readiness, stop', async () => {
  const { home, app, detectorPattern } = await startWithWorkingDirectoryDetector();
  const started = await app.session.invoke('start_detector', { alert: 'silent', volume: 60 });
  assert.equal(started.error, undefined);
  assert.match(started.value, /^Detection started with executable at ".*\/work\/python\/dist\/morvo\/morvo"$/);
  assert.equal(processesMatching(detectorPattern).length, 1);
  await waitUntil(async () => (await app.session.invoke('get_detector_ready')).value === true, 5000, 'ready');
  assert.deepEqual(await app.session.invoke('get_detector_status'), { value: true });
  assert.deepEqual(await app.session.invoke('start_detector', { alert: 'silent' }), {
    error: 'Detector is already running',
  });
  assert.deepEqual(await app.session.invoke('stop_detector'), { value: 'Detector stopped successfully' });
  await waitUntil(() => processesMatching(detectorPattern).length === 0, 3000, 'the detector to go');
  assert.deepEqual(await app.session.invoke('get_detector_ready'), { value: false });
  const m = messages(home);
  assert.ok(m.includes('[INFO] Alert argument: silent'));
  assert.ok(m.includes('[INFO] Volume argument: 60'));
});

test('closing the window kills a running detector', async () => {
  const { home, app, detectorPattern } = await startWithWorkingDirectoryDetector();
  assert.ok((await app.session.invoke('start_detector', { alert: 'silent' })).value);
  const [pid] = processesMatching(detectorPattern);
  await app.session.closeWindow();
  await waitUntil(() => messages(home).includes('[INFO] Application shutting down'), 10000, 'the app to end');
  const m = messages(home);
  const closing = m.indexOf('[INFO] Main window closing - cleaning up Python process');
  assert.ok(closing >= 0);
  assert.equal(m[closing + 1], `[INFO] Killing Python process with PID: ${pid}`);
  await waitUntil(() => processesMatching(detectorPattern).length === 0, 3000, 'the detector to go');
});

test('the detector dies with the app even when the app is killed outright', async () => {
  const { app, detectorPattern, binary } = await startWithWorkingDirectoryDetector();
  assert.ok((await app.session.invoke('start_detector', { alert: 'silent' })).value);
  assert.equal(processesMatching(detectorPattern).length, 1);
  const [appPid] = processesMatching(`^${binary}`);
  process.kill(Number(appPid), 'SIGKILL');
  await waitUntil(() => processesMatching(detectorPattern).length === 0, 3000, 'the detector to go');
  await sleep(100);
});

test('what the detector started ends too when the app is killed outright', async () => {
  const home = makeHome();
  const binary = installApp(home, 'leaves_children');
  const app = await launch(home, { binary });
  cleanup.push(async () => {
    await app.stop();
    home.remove();
  });
  assert.ok((await app.session.invoke('start_detector', { alert: 'silent' })).value);
  let helper = 0;
  await waitUntil(async () => {
    const logs = (await app.session.invoke('get_detector_logs', {})).value ?? [];
    helper = Number(logs.find((l) => l.startsWith('[Python stdout] helper '))?.slice(23) ?? 0);
    return helper > 0;
  }, 5000, 'the helper');
  const [appPid] = processesMatching(`^${binary}`);
  process.kill(Number(appPid), 'SIGKILL');
  // Gone, or a zombie left for whoever adopted it to collect.
  const ended = () => {
    try {
      const stat = readFileSync(`/proc/${helper}/stat`, 'utf8');
      return stat.slice(stat.lastIndexOf(')') + 2, stat.lastIndexOf(')') + 3) === 'Z';
    } catch {
      return true;
    }
  };
  await waitUntil(ended, 3000, 'the helper to go');
});

test('the packaged detector starts through the supervisor, is ready inside the watch and is killed by stop', async () => {
  const home = makeHome();
  // No camera here: the detector watches a live test pattern instead.
  home.env.MORVO_DETECTOR_SOURCE = 'videotestsrc is-live=true ! video/x-raw,width=640,height=480,framerate=15/1 ! videoconvert ! appsink';
  const app = await launch(home);
  cleanup.push(async () => {
    await app.stop();
    home.remove();
  });
  const detector = join(buildDir, 'resources', '_up_', 'python', 'dist', 'morvo', 'morvo');
  const started = await app.session.invoke('start_detector', { alert: 'silent', volume: 50 });
  assert.equal(started.value, `Detection started with executable at "${detector}"`);
  assert.deepEqual(await app.session.invoke('get_detector_ready'), { value: true });
  const logs = (await app.session.invoke('get_detector_logs')).value;
  assert.ok(logs.includes('[Python stdout] [READY]'), logs.join('\n'));
  assert.equal(processesMatching(`^${detector} --alert silent --volume 50`).length, 1);
  assert.deepEqual(await app.session.invoke('stop_detector'), { value: 'Detector stopped successfully' });
  await waitUntil(() => processesMatching(`^${detector}`).length === 0, 3000, 'the detector to go');
});
