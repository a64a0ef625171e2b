// axe-core, the standard accessibility checker, on every page and dialog in
// the real window, light and dark (WCAG 2.1 A and AA). Only the palette's own
// colour pairs may fall short of 4.5:1: they are listed below by name.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { click, launch, makeHome, repo, sleep } from './app.mjs';

const AXE = readFileSync(join(repo, 'ui', 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');

/**
 * Text and background pairs of the palette itself, which stays as it is: the
 * light theme's muted and sidebar texts and the white on its primary and
 * destructive colours. The dark theme's pairs all meet 4.5:1.
 */
const PALETTE_PAIRS = {
  light: {
    'muted foreground on background': ['#7a8191', '#ffffff'],
    'muted foreground on card': ['#7a8191', '#f7f7f8'],
    'muted foreground on muted': ['#7a8191', '#f2f3f5'],
    'sidebar foreground on sidebar': ['#6f7685', '#f7f7f8'],
    'primary foreground on primary': ['#ffffff', '#ff4d6d'],
    'destructive foreground on destructive': ['#ffffff', '#dc5b5b'],
  },
  dark: {},
};
const allowed = (theme) => new Set(Object.values(PALETTE_PAIRS[theme]).map(([fg, bg]) => `${fg} ${bg}`));

let app;
let home;
before(async () => {
  home = makeHome();
  mkdirSync(home.appData, { recursive: true });
  const d = new Date();
  const pad = (n) => String(n).padStart(2, '0');
  writeFileSync(join(home.appData, 'morvo_detections.log'),
    `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())} 00:10:00 Nail biting detected\n`);
  const yesterday = new Date(Date.now() - 86400e3).toISOString();
  writeFileSync(join(home.appData, 'morvo_journal.json'), JSON.stringify([
    { id: 'r1', date: yesterday, mood: 'happy', tags: ['Proud', 'Calm'], note: 'calm', createdAt: yesterday },
  ]));
  writeFileSync(join(home.appData, 'morvo_not_biting_poses.log'), `2025-03-14 09:26:53 ${'0.000 '.repeat(42).trim()}\n`);
  app = await launch(home);
});
after(async () => {
  await app.stop();
  home.remove();
});

/**
 * What axe finds wrong, less the palette's own pairs: one line per element.
 * The CDK's focus-trap anchors are left out: hidden and focusable by design,
 * they hand the focus straight back into the dialog and never keep it.
 */
async function violations(s, theme) {
  const found = await s.executeAsync(`${AXE};
    axe.run({ exclude: ['.cdk-focus-trap-anchor'] }, { runOnly: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] })
      .then((r) => done(r.violations.flatMap((v) =>
      v.nodes.map((n) => ({ id: v.id, target: n.target.join(' '), data: n.any[0]?.data ?? null, message: n.failureSummary })))));`);
  return found
    .filter((v) => !(v.id === 'color-contrast' && allowed(theme).has(`${v.data?.fgColor} ${v.data?.bgColor}`)))
    .map((v) => `${v.id} ${v.target}${v.data?.fgColor ? ` (${v.data.fgColor} on ${v.data.bgColor}, ${v.data.contrastRatio})` : ''}`);
}

async function show(theme, path, ready) {
  const s = app.session;
  await s.execute(`localStorage.setItem('theme-preference', '${theme}'); location.href = '${path}'; return true;`);
  await sleep(300);
  await s.waitFor(`return document.readyState === 'complete' && !!document.querySelector(${JSON.stringify(ready)})`);
  await sleep(800); // cards and charts drawn, fades done
  return s;
}

const VIEWS = [
  { name: 'home', path: '/home', ready: 'app-weekly-insights .strip' },
  { name: 'dashboard', path: '/dashboard', ready: 'app-week-hour-map' },
  { name: 'journal', path: '/journal', ready: 'app-reflection-item' },
  { name: 'settings', path: '/settings', ready: 'app-learned-poses .ask' },
  {
    name: 'reflection details and the delete question', path: '/journal', ready: 'app-reflection-item',
    open: async (s) => {
      await click(s, 'app-reflection-item');
      await click(s, '[role="dialog"] .ask-delete');
    },
  },
  { name: 'the forget question', path: '/settings', ready: 'app-learned-poses .ask', open: (s) => click(s, 'app-learned-poses .ask') },
  {
    name: 'the weekly report dialog', path: '/dashboard', ready: '.periods .report',
    open: async (s) => {
      await click(s, '.periods .report');
      await s.waitFor(`return document.querySelector('app-weekly-report-dialog dialog')?.open === true`);
    },
  },
  {
    name: 'the welcome dialog', path: '/home', ready: 'nav',
    open: async (s) => {
      await s.execute(`localStorage.removeItem('hasCompletedWelcome'); location.reload(); return true;`);
      await sleep(300);
      await s.waitFor(`return document.readyState === 'complete' && !!document.querySelector('app-welcome-screen')`);
      await sleep(500);
    },
    close: (s) => s.execute(`localStorage.setItem('hasCompletedWelcome', 'true'); return true;`),
  },
];

test('no page or dialog has an accessibility violation beyond the palette\'s own pairs, light or dark', async () => {
  const failures = [];
  for (const theme of ['light', 'dark']) {
    for (const view of VIEWS) {
      const s = await show(theme, view.path, view.ready);
      if (view.open) {
        await view.open(s);
        await sleep(600); // the dialog's fade is done
      }
      for (const v of await violations(s, theme)) failures.push(`${theme} ${view.name}: ${v}`);
      if (view.close) await view.close(s);
    }
  }
  assert.deepEqual(failures, []);
});
