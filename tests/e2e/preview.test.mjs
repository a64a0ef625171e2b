// The camera preview fed by the real detector (the camera's only user), and
// cameras that fail, in the real window. The detector reads GStreamer test
// patterns instead of a camera.
import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { click, launch, makeHome, processesOfHome, sleep, textOf, waitUntil } from './app.mjs';

let cleanup = [];
afterEach(async () => {
  for (const c of cleanup.reverse()) await c();
  cleanup = [];
});

const DETECTOR = 'resources/_up_/python/dist/morvo/morvo';

async function start(source) {
  const home = makeHome();
  home.env.MORVO_DETECTOR_SOURCE = source;
  const app = await launch(home);
  cleanup.push(async () => {
    await app.stop();
    home.remove();
  });
  const s = app.session;
  const status = () => textOf(s, '[data-testid="detection-status"]');
  // This app's detectors only: other tests or benchmarks may run one meanwhile.
  const detectors = () => processesOfHome(DETECTOR, home);
  return { s, status, detectors };
}

/** A fingerprint of the preview's current picture. */
const previewPixels = (s) =>
  s.executeAsync(`const img = document.querySelector('app-camera-preview img');
    if (!img) return done(null);
    const draw = () => {
      const c = document.createElement('canvas'); c.width = 64; c.height = 36;
      const g = c.getContext('2d'); g.drawImage(img, 0, 0, 64, 36);
      const d = g.getImageData(0, 0, 64, 36).data; let h = 0;
      for (let i = 0; i < d.length; i += 4) h = (h * 31 + d[i] + d[i + 1] * 7 + d[i + 2] * 13) >>> 0;
      done(h);
    };
    img.complete ? draw() : img.addEventListener('load', draw, { once: true });`);

test('the preview shows the frames of the detector as they change, and goes with a stop', async () => {
  const { s, status, detectors } = await start(
    'videotestsrc is-live=true pattern=ball ! video/x-raw,width=1280,height=720,framerate=30/1 ! videoconvert ! appsink',
  );
  await click(s, 'app-detection .main-button.start');
  await waitUntil(async () => (await status()) === 'Active', 10000, 'Active');
  await s.waitFor(`return !!document.querySelector('app-camera-preview img')`, 3000);
  const first = await previewPixels(s);
  await sleep(700);
  const second = await previewPixels(s);
  assert.ok(first !== null && second !== null);
  assert.notEqual(first, second, 'the picture moves');
  // Downscaled by the detector from 1280 x 720.
  await s.waitFor(`const img = document.querySelector('app-camera-preview img');
    return img?.complete && img.naturalWidth === 640 && img.naturalHeight === 360`, 3000);

  await click(s, 'app-detection .main-button.stop');
  await waitUntil(async () => (await status()) === 'Inactive', 5000, 'Inactive');
  assert.equal(await s.execute(`return !!document.querySelector('app-camera-preview')`), false);
  await waitUntil(() => detectors().length === 0, 3000, 'no detector left');
  const frame = await s.executeAsync(
    `fetch('morvo://localhost/__preview/frame?after=0').then((r) => done(r.status), (e) => done(String(e)));`,
  );
  assert.equal(frame, 204, 'no frame is left to fetch');
});

test('a camera that cannot be opened fails the start with the reason', async () => {
  const { s, status } = await start('videotestsrc ! video/x-raw,format=NOPE ! appsink');
  await click(s, 'app-detection .main-button.start');
  await waitUntil(async () => (await textOf(s, 'app-detection .error-text')) !== null, 10000, 'the error box');
  // The detector's reason leads; GStreamer's own lines wait behind Details.
  assert.equal(
    await textOf(s, 'app-detection .error-text'),
    'Error: cannot open pipeline videotestsrc ! video/x-raw,format=NOPE ! appsink',
  );
  const details = await textOf(s, 'app-detection .error-details pre');
  assert.match(details, /^Error: Detector exited during startup with status 256 \(exit code 1\)\. Recent logs:/);
  assert.equal(await status(), 'Inactive');
});

test('a camera that stops ends the session with the reason in the error box', async () => {
  const { s, status, detectors } = await start(
    'videotestsrc is-live=true num-buffers=45 ! video/x-raw,width=640,height=360,framerate=15/1 ! videoconvert ! appsink',
  );
  await click(s, 'app-detection .main-button.start');
  await waitUntil(async () => (await status()) === 'Active', 10000, 'Active');
  await waitUntil(async () => (await status()) === 'Inactive', 12000, 'the session to end');
  await waitUntil(async () => (await textOf(s, 'app-detection .error-text')) !== null, 5000, 'the error box');
  assert.equal(await textOf(s, 'app-detection .error-text'), 'The video source stopped delivering frames');
  const details = await textOf(s, 'app-detection .error-details pre');
  assert.match(details, /^Detector process has finished with error - status: 256 \(exit code 1\)/);
  assert.equal(detectors().length, 0);
});
