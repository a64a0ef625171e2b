// The first-launch welcome flow in the real window: skipping it, and the
// three steps with WebKit's mock camera for the camera step and the real
// detector on the photo clip (a finger at the mouth) for the detection test.
import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { buildDir, click, launch, makeHome, processesMatching, textOf, waitUntil } from './app.mjs';

let cleanup = [];
afterEach(async () => {
  for (const c of cleanup.reverse()) await c();
  cleanup = [];
});

async function start(home, options = {}) {
  const app = await launch(home, { welcome: true, ...options });
  cleanup.push(() => app.stop());
  return app;
}

const progress = (s) => textOf(s, 'app-setup-steps .progress');

test('the welcome flow shows on a first launch, and skipping it ends it for good', async () => {
  const home = makeHome();
  cleanup.push(async () => home.remove());
  let app = await start(home);
  await app.session.waitFor(`return !!document.querySelector('app-welcome-screen')`);
  assert.equal(await app.session.execute(`return !!document.querySelector('nav')`), false);
  assert.equal(await textOf(app.session, 'app-welcome-screen h1'), 'Welcome to Morvo!');
  await click(app.session, 'app-welcome-screen .skip');
  await app.session.waitFor(`return !!document.querySelector('nav') && !document.querySelector('app-welcome-modal')`);
  assert.equal(await app.session.execute(`return localStorage.getItem('hasCompletedWelcome')`), 'true');
  await app.stop();

  app = await start(home);
  await app.session.waitFor(`return !!document.querySelector('nav')`);
  assert.equal(await app.session.execute(`return !!document.querySelector('app-welcome-modal')`), false);
});

test('the three setup steps, in order, with a real detection test', async () => {
  const home = makeHome();
  cleanup.push(async () => home.remove());
  const clip = join(home.root, 'clip.avi');
  execFileSync(join(buildDir, 'tests', 'make_clip'), [process.env.MORVO_TEST_PHOTOS, clip]);
  home.env.MORVO_DETECTOR_SOURCE = clip;
  const { session: s } = await start(home, { args: ['--mock-camera'] });
  await s.waitFor(`return !!document.querySelector('app-welcome-screen')`);
  await click(s, 'app-welcome-screen .start');
  assert.equal(await progress(s), 'Progress: 0/3 steps completed');
  assert.equal(await textOf(s, 'app-setup-steps .continue'), 'Complete all steps to continue');

  // "Back" after the camera step starts the steps afresh.
  await click(s, 'app-camera-step .action');
  await s.waitFor(`return document.querySelector('app-camera-step .success')?.textContent === 'Camera permission granted successfully!'`, 6000);
  assert.equal(await progress(s), 'Progress: 1/3 steps completed');
  await click(s, 'app-setup-steps .back');
  await click(s, 'app-welcome-screen .start');
  assert.equal(await progress(s), 'Progress: 0/3 steps completed');
  assert.equal(await textOf(s, 'app-detection-step .muted'), 'Complete camera setup first');

  await click(s, 'app-camera-step .action');
  await s.waitFor(`return document.querySelector('app-camera-step .action')?.textContent.trim() === 'Processing...'`, 3000);
  await s.waitFor(`return !!document.querySelector('app-camera-step .success')`, 6000);

  await click(s, 'app-detection-step .action');
  const status = () => textOf(s, '[data-testid="detection-test-status"]');
  await waitUntil(async () => (await status()) === '✓ Gesture detected!', 40000, 'the gesture');
  await s.waitFor(`return !!document.querySelector('app-detection-step app-camera-preview img')`, 3000);
  assert.equal(await s.execute(`return document.querySelector('app-detection-step app-camera-preview img').classList.contains('mirrored')`), true);
  await click(s, 'app-detection-step .action.secondary');
  await s.waitFor(`return document.querySelector('app-detection-step .success')?.textContent === 'Detection is working and ready to use'`);
  await waitUntil(() => processesMatching('dist/morvo/morvo').length === 0, 5000, 'the detector to stop');
  assert.equal(await progress(s), 'Progress: 2/3 steps completed');

  await click(s, 'app-journal-step app-mood-picker button[aria-label="Happy"]');
  await click(s, 'app-journal-step .save');
  await s.waitFor(`return !!document.querySelector('app-journal-step .success')`);
  assert.equal(await textOf(s, 'app-setup-steps .continue'), 'Continue');
  await click(s, 'app-setup-steps .continue');
  await s.waitFor(`return !!document.querySelector('nav') && !document.querySelector('app-welcome-modal')`);
  const entries = JSON.parse(await s.execute(`return localStorage.getItem('morvo_journal_entries')`));
  assert.equal(entries.length, 1);
  assert.equal(entries[0].note, 'First entry from welcome setup!');
  assert.equal(await s.execute(`return localStorage.getItem('hasCompletedWelcome')`), 'true');
  // The test's gestures are in the log but not in the figures: the week shows none, and says why.
  await s.waitFor(`return /^\\d+ from the setup test$/.test(document.querySelector('[data-testid="weekly-left-out"]')?.textContent.trim() ?? '')`, 10000);
  assert.equal(await s.execute(`return !!document.querySelector('[data-testid="weekly-empty"]')`), true);
});

test('the camera step checks the source the detector will open, and a missing one says so', async () => {
  const home = makeHome();
  cleanup.push(async () => home.remove());
  // The web view sees a camera (the mock one), the detector would not.
  home.env.MORVO_DETECTOR_SOURCE = '63';
  const { session: s } = await start(home, { args: ['--mock-camera'] });
  await s.waitFor(`return !!document.querySelector('app-welcome-screen')`);
  await click(s, 'app-welcome-screen .start');
  await click(s, 'app-camera-step .action');
  await s.waitFor(`return !!document.querySelector('app-camera-step .error-box')`, 5000);
  assert.equal(await textOf(s, 'app-camera-step .error-box'), 'No camera found. Please connect a camera and try again.');
  assert.equal(await textOf(s, 'app-camera-step .action'), 'Try Again');
  assert.equal(await textOf(s, 'app-detection-step .muted'), 'Complete camera setup first');
});
