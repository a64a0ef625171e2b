// The app by keyboard alone in the real window: each dialog takes the focus,
// keeps Tab inside, closes on Escape and gives the focus back; and the focus
// never falls to the page's body when the control that had it goes away.
import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { KEY, click, installApp, launch, makeHome, press } from './app.mjs';

let cleanup = [];
afterEach(async () => {
  for (const c of cleanup.reverse()) await c();
  cleanup = [];
});

async function open(home, options = {}) {
  const app = await launch(home, options);
  cleanup.push(async () => {
    await app.stop();
    home.remove();
  });
  return app.session;
}

/** A home whose journal holds one reflection of yesterday and whose detector learned one pose. */
function homeWithAReflectionAndAPose() {
  const home = makeHome();
  mkdirSync(home.appData, { recursive: true });
  const yesterday = new Date(Date.now() - 86400e3).toISOString();
  writeFileSync(join(home.appData, 'morvo_journal.json'),
    JSON.stringify([{ id: 'r1', date: yesterday, mood: 'happy', tags: [], note: 'calm', createdAt: yesterday }]));
  writeFileSync(join(home.appData, 'morvo_not_biting_poses.log'), `2025-03-14 09:26:53 ${'0.000 '.repeat(42).trim()}\n`);
  return home;
}

/** Whether the focused element lies inside what selector matches, and a short description of it. */
const focusIn = (s, selector) =>
  s.execute(`const e = document.activeElement;
    return { inside: !!e?.closest(arguments[0]), what: e === document.body ? 'body' : e.tagName + '.' + e.className };`, [selector]);
const focusOn = (s, selector) => s.execute(`return document.activeElement === document.querySelector(arguments[0]);`, [selector]);
// A full load: the page left behind is marked, so its elements are never taken for the new page's.
const goTo = async (s, path, ready) => {
  await s.execute(`window.leftBehind = true; location.href = arguments[0]; return true;`, [path]);
  await s.waitFor(`return !window.leftBehind && !!document.querySelector(${JSON.stringify(ready)})`);
};

const DIALOGS = [
  {
    name: 'reflection details',
    home: homeWithAReflectionAndAPose,
    page: ['/journal', 'app-reflection-item'],
    opener: 'app-reflection-item [role="button"], app-reflection-item',
    dialog: 'app-reflection-detail-modal [role="dialog"]',
  },
  {
    name: 'delete confirmation',
    home: homeWithAReflectionAndAPose,
    page: ['/journal', 'app-reflection-item'],
    before: async (s) => {
      await click(s, 'app-reflection-item');
      await s.waitFor(`return !!document.querySelector('[role="dialog"] .ask-delete')`);
    },
    opener: '[role="dialog"] .ask-delete',
    dialog: '[role="dialog"] .confirm',
    stays: '[role="dialog"]',
  },
  {
    name: 'forget what I marked',
    home: homeWithAReflectionAndAPose,
    page: ['/settings', 'app-learned-poses .ask:not(:disabled)'],
    opener: 'app-learned-poses .ask',
    dialog: 'app-learned-poses .confirm',
  },
];

test('each dialog takes the focus, keeps Tab inside, and Escape closes it and gives the focus back', async () => {
  for (const d of DIALOGS) {
    const s = await open(d.home());
    await goTo(s, ...d.page);
    if (d.before) await d.before(s);
    await s.execute(`document.querySelector(arguments[0]).focus(); return true;`, [d.opener]);
    const opener = await s.execute(`return document.activeElement.outerHTML.slice(0, 60);`);
    await press(s, KEY.Enter);
    await s.waitFor(`return !!document.querySelector(${JSON.stringify(d.dialog)})`);
    assert.deepEqual((await focusIn(s, d.dialog)).inside, true, `${d.name}: focus on open`);
    for (let i = 0; i < 12; i++) {
      await press(s, KEY.Tab);
      const where = await focusIn(s, d.dialog);
      assert.ok(where.inside, `${d.name}: Tab ${i + 1} left the dialog for ${where.what}`);
    }
    await press(s, KEY.Escape);
    assert.equal(await s.execute(`return !!document.querySelector(arguments[0])`, [d.dialog]), false, `${d.name}: Escape`);
    if (d.stays) assert.equal(await s.execute(`return !!document.querySelector(arguments[0])`, [d.stays]), true, d.name);
    assert.equal(await s.execute(`return document.activeElement.outerHTML.slice(0, 60);`), opener, `${d.name}: focus back`);
    for (const c of cleanup.splice(0).reverse()) await c();
  }
});

test('the welcome dialog holds the focus, each step hands it on, and Escape skips the greeting', async () => {
  const home = makeHome();
  const s = await open(home, { welcome: true });
  await s.waitFor(`return !!document.querySelector('app-welcome-screen')`);
  assert.ok(await focusOn(s, 'app-welcome-screen .start'), 'Get Started has the focus');
  for (let i = 0; i < 5; i++) {
    await press(s, KEY.Tab);
    assert.ok((await focusIn(s, 'app-welcome-modal [role="dialog"]')).inside, `Tab ${i + 1}`);
  }
  await s.execute(`document.querySelector('app-welcome-screen .start').focus(); return true;`);
  await press(s, KEY.Enter);
  assert.ok(await focusOn(s, 'app-camera-step .action'), 'the first step takes the focus');
  await press(s, KEY.Escape); // the steps stay until they are done
  assert.equal(await s.execute(`return !!document.querySelector('app-setup-steps')`), true);
  await click(s, 'app-setup-steps .back');
  await s.waitFor(`return !!document.querySelector('app-welcome-screen')`);
  await press(s, KEY.Escape);
  await s.waitFor(`return !!document.querySelector('nav') && !document.querySelector('app-welcome-modal')`);
  assert.equal(await s.execute(`return localStorage.getItem('hasCompletedWelcome')`), 'true');
  assert.ok(await focusOn(s, 'app-page-header h1'), "the page's title takes the focus");
});

test('after saving, deleting, starting, pausing and forgetting, the focus goes to the next control, never the body', async () => {
  const home = homeWithAReflectionAndAPose();
  installApp(home, 'watching');
  const s = await open(home, { binary: join(home.root, 'app', 'morvo') });
  const activate = async (selector) => {
    await s.execute(`document.querySelector(arguments[0]).focus(); return true;`, [selector]);
    await press(s, KEY.Enter);
  };
  const focusLandsOn = async (selector, what) => {
    await s.waitFor(`return document.activeElement === document.querySelector(${JSON.stringify(selector)})`, 10000)
      .catch(async () => assert.fail(`${what}: the focus is on ${(await focusIn(s, 'body')).what}`));
  };

  await goTo(s, '/journal', 'app-mood-picker');
  await click(s, 'app-mood-picker button[aria-label="Happy"]');
  await activate('app-journal-entry-form .save');
  await focusLandsOn('[data-testid="today-saved"]', 'Save Reflection');

  await activate('app-reflection-item');
  await s.waitFor(`return !!document.querySelector('[role="dialog"] .ask-delete')`);
  await activate('[role="dialog"] .ask-delete');
  await focusLandsOn('[role="dialog"] .confirm .secondary', 'Delete Reflection');
  await activate('[role="dialog"] .confirm .destructive');
  await focusLandsOn('app-reflection-item', 'Delete');

  await goTo(s, '/home', 'app-detection .main-button.start');
  await activate('app-detection .main-button.start');
  await focusLandsOn('app-detection .main-button.stop', 'Start Session');
  await activate('app-detection [aria-label="Pause for 15 minutes"]');
  await focusLandsOn('app-detection .main-button.start', 'a pause choice');
  assert.equal((await s.execute(`return document.activeElement.textContent.trim()`)), 'Resume');

  await goTo(s, '/settings', 'app-learned-poses .ask:not(:disabled)');
  await activate('app-learned-poses .ask');
  await activate('app-learned-poses .confirm .forget');
  await focusLandsOn('app-learned-poses .line', 'Forget');
});

test('the trigger-time blocks and the map are one tab stop each, walked by arrows, and the charts give their figures', async () => {
  const home = homeWithAReflectionAndAPose();
  const pad = (n) => String(n).padStart(2, '0');
  const d = new Date();
  writeFileSync(join(home.appData, 'morvo_detections.log'),
    `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())} 00:10:00 Nail biting detected\n`);
  const s = await open(home);
  const named = () => s.execute(`return document.activeElement.getAttribute('aria-label')`);

  // The cells render, then the grid makes one of them its tab stop.
  const oneStop = (selector) =>
    s.waitFor(`return [...document.querySelectorAll(${JSON.stringify(selector)})].filter((e) => e.tabIndex === 0).length === 1`, 3000);
  await goTo(s, '/home', 'app-weekly-insights .strip .hour');
  await oneStop('.strip .hour');
  await s.execute(`document.querySelector('.strip .hour[tabindex="0"]').focus(); return true;`);
  assert.equal(await named(), '0:00 - 1 incidents');
  await press(s, KEY.ArrowRight, KEY.ArrowRight);
  assert.equal(await named(), '2:00 - 0 incidents');
  await press(s, KEY.End);
  assert.equal(await named(), '23:00 - 0 incidents');

  await goTo(s, '/dashboard', 'app-week-hour-map [role="cell"]');
  await oneStop('app-week-hour-map [role="cell"]');
  await s.execute(`document.querySelector('app-week-hour-map [role="cell"][tabindex="0"]').focus(); return true;`);
  assert.match(await named(), /^Monday 0:00: /);
  await press(s, KEY.ArrowDown, KEY.ArrowRight);
  assert.match(await named(), /^Tuesday 1:00: /);
  await s.waitFor(`return document.querySelectorAll('[data-testid="chart-figures"] td').length > 0`);
  assert.equal(await s.execute(`return document.querySelector('[data-testid="chart-figures"] caption').textContent`), 'Occurrences over time');

  await goTo(s, '/journal', 'app-insights-cards canvas');
  const captions = await s.execute(`return [...document.querySelectorAll('app-insights-cards table caption')].map((c) => c.textContent)`);
  assert.deepEqual(captions, ['Your top emotions', 'Average mood by time of day']);
  const rows = await s.execute(`return [...document.querySelectorAll('app-insights-cards table tr')]
    .map((r) => [...r.cells].map((c) => c.textContent.trim()).join(' '))`);
  assert.ok(rows.includes('Happy 1 100%'), rows.join(' | '));
});
