// How the pages look in the real window, light and dark, wide and narrow:
// no title tooltips, cards that share a row share its height, charts that
// follow a narrowed window, hour marks under their blocks, and text that
// meets 4.5:1 where the palette leaves the choice to us.
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launch, makeHome, sleep } from './app.mjs';

const pad = (n) => String(n).padStart(2, '0');
const lineAt = (d) =>
  `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())} ${pad(d.getHours())}:${pad(d.getMinutes())}:00 Nail biting detected\n`;

let app;
let home;
before(async () => {
  home = makeHome();
  mkdirSync(home.appData, { recursive: true });
  // Detections this week at 0:00, 6:00, 12:00, 18:00 and 23:00 of today (or the hours so far).
  const today = new Date();
  const hours = [0, 6, 12, 18, 23].filter((h) => h <= today.getHours());
  const moments = hours.map((h) => new Date(today.getFullYear(), today.getMonth(), today.getDate(), h, 5));
  writeFileSync(join(home.appData, 'morvo_detections.log'), '# Morvo Detection Log\n' + moments.map(lineAt).join(''));
  const at = (daysAgo) => new Date(Date.now() - daysAgo * 86400e3).toISOString();
  const entries = ['happy', 'sad', 'bad', 'angry'].map((mood, i) => ({
    id: `e${i}`, date: at(i + 1), mood, tags: ['Tired'], note: 'note', createdAt: at(i + 1), updatedAt: at(i + 1),
  }));
  app = await launch(home);
  await app.session.execute(`localStorage.setItem('morvo_journal_entries', arguments[0]); return true;`, [
    JSON.stringify(entries),
  ]);
});
after(async () => {
  await app.stop();
  home.remove();
});

async function open(path, { theme = 'light', width = 1600 } = {}) {
  const s = app.session;
  await s.call('POST', '/window/rect', { width, height: 1000 });
  await s.execute(`localStorage.setItem('theme-preference', '${theme}'); location.href = '${path}'; return true;`);
  await sleep(300);
  await s.waitFor(`return document.readyState === 'complete' && !!document.querySelector('app-page-header h1')`);
  await sleep(700); // charts and cards drawn
  return s;
}

/**
 * The contrast of an element's text against what lies behind it: its own and
 * its ancestors' background colours, composited from the page up.
 */
const CONTRAST = `
  const parse = (c) => { const m = c.match(/[\\d.]+/g).map(Number); return { r: m[0], g: m[1], b: m[2], a: m.length > 3 ? m[3] : 1 }; };
  const over = (top, under) => ({
    r: top.r * top.a + under.r * (1 - top.a), g: top.g * top.a + under.g * (1 - top.a),
    b: top.b * top.a + under.b * (1 - top.a), a: 1 });
  const lum = (c) => { const f = (v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; };
    return 0.2126 * f(c.r) + 0.7152 * f(c.g) + 0.0722 * f(c.b); };
  const contrast = (el) => {
    const layers = [];
    for (let e = el; e; e = e.parentElement) layers.push(parse(getComputedStyle(e).backgroundColor));
    let back = { r: 255, g: 255, b: 255, a: 1 };
    for (const layer of layers.reverse()) back = over(layer, back);
    const text = over(parse(getComputedStyle(el).color), back);
    const [hi, lo] = [lum(text), lum(back)].sort((a, b) => b - a);
    return (hi + 0.05) / (lo + 0.05);
  };`;

const contrastOf = (s, selector) =>
  s.execute(`${CONTRAST} const el = document.querySelector(arguments[0]); return el ? contrast(el) : null;`, [selector]);

test('no card or page shows its title as a tooltip', async () => {
  for (const path of ['/home', '/dashboard', '/journal', '/settings']) {
    const s = await open(path);
    const titled = await s.execute(
      `return [...document.querySelectorAll('app-card, app-page-layout, app-page-header, app-step-card')]
        .filter((e) => e.hasAttribute('title')).map((e) => e.tagName)`,
    );
    assert.deepEqual(titled, [], path);
  }
});

test('cards side by side share their row height, and settings use the width', async () => {
  let s = await open('/home');
  const heights = await s.execute(
    `return ['app-detection', 'app-weekly-insights'].map((n) => document.querySelector(n + ' .card').getBoundingClientRect().height)`,
  );
  assert.equal(heights[0], heights[1], String(heights));
  s = await open('/settings');
  const [page, cards] = await s.execute(
    `return ['.page-content', '.cards'].map((q) => document.querySelector(q).getBoundingClientRect().right)`,
  );
  assert.ok(Math.abs(page - cards) < 2, `cards end at ${cards}, the page at ${page}`);
});

test('hour marks stand under the middle of their blocks', async () => {
  const s = await open('/home');
  const offsets = await s.execute(`
    const blocks = document.querySelectorAll('app-weekly-insights .hour');
    return [...document.querySelectorAll('app-weekly-insights .hour-marks span')].map((mark) => {
      const hour = Number(mark.textContent.split(':')[0]);
      const b = blocks[hour].getBoundingClientRect(), m = mark.getBoundingClientRect();
      return Math.abs((b.left + b.right) / 2 - (m.left + m.right) / 2);
    });`);
  assert.equal(offsets.length, 5);
  assert.ok(offsets.every((o) => o < 1), String(offsets));
});

test('the journal insights follow a window narrowed after they were drawn wide', async () => {
  const s = await open('/journal', { width: 1600 });
  await s.waitFor(`return !!document.querySelector('app-insights-cards canvas')`);
  await s.call('POST', '/window/rect', { width: 900, height: 1000 });
  await sleep(800);
  const [card, grid, canvas] = await s.execute(
    `const card = document.querySelector('app-insights-cards').closest('.card-body').getBoundingClientRect();
     return [card.right, document.querySelector('app-insights-cards .grid').getBoundingClientRect().right,
       document.querySelector('app-insights-cards canvas').getBoundingClientRect().right];`,
  );
  assert.ok(grid <= card && canvas <= card, `card ${card}, grid ${grid}, pie ${canvas}`);
});

test('error and disabled texts meet 4.5:1 in both themes', async () => {
  for (const theme of ['light', 'dark']) {
    let s = await open('/settings', { theme });
    await s.waitFor(`return !!document.querySelector('[data-testid="permission-denied"]')`, 5000);
    for (const selector of ['[data-testid="permission-denied"] .box-title', '[data-testid="permission-denied"] p + p']) {
      const ratio = await contrastOf(s, selector);
      assert.ok(ratio >= 4.5, `${theme} ${selector}: ${ratio?.toFixed(2)}`);
    }
    s = await open('/journal', { theme });
    // Today has no entry yet: the form's save button waits for a mood.
    await s.waitFor(`return !!document.querySelector('app-journal-entry-form .save:disabled')`, 5000);
    const ratio = await contrastOf(s, 'app-journal-entry-form .save:disabled');
    assert.ok(ratio >= 4.5, `${theme} disabled save: ${ratio.toFixed(2)}`);
  }
});

test('no page scrolls the whole window: only the page area scrolls, narrow or wide', async () => {
  for (const path of ['/home', '/dashboard', '/journal', '/settings']) {
    for (const width of [900, 1600]) {
      const s = await open(path, { width });
      const [whole, view] = await s.execute(`return [document.scrollingElement.scrollHeight, window.innerHeight];`);
      assert.ok(whole <= view, `${path} at ${width} px: the window scrolls ${whole - view} px`);
    }
  }
});
