// The detection log's three-second change check on a heavy log, in the real
// window through the real bridge. Run: bench/analytics [lines]
//
// Prints, beside the log's size: (a) a check that finds a new line (and the
// time until the dashboard's table shows it); (b) a check that finds nothing
// changed; and the longest stretch the UI thread was busy meanwhile (from the
// gaps between zero-delay timers, so a task shorter than ~8 ms reads as 0).
import { appendFileSync, mkdirSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { click, launch, makeHome, sleep } from '../tests/e2e/app.mjs';

const LINES = Number(process.argv[2] ?? 100_000);
const ROUNDS = 5;
const pad = (n) => String(n).padStart(2, '0');
const lineAt = (d) =>
  `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())} ${pad(d.getHours())}:${pad(d.getMinutes())}:` +
  `${pad(d.getSeconds())} Nail biting detected\n`;
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x) => `${x.toFixed(1)} ms`;

const home = makeHome();
mkdirSync(home.appData, { recursive: true });
const log = join(home.appData, 'morvo_detections.log');
const now = Date.now();
const span = 5 * 365 * 86400e3; // five years, newest a minute ago
const lines = [];
for (let i = 0; i < LINES; i++) lines.push(lineAt(new Date(now - 60e3 - span + (span * i) / LINES)));
writeFileSync(log, '# Morvo Detection Log\n# Created: 2021-01-01 08:00:00\n' + lines.join(''));

const app = await launch(home);
const s = app.session;
try {
  await click(s, 'nav a.nav-item[href="/dashboard"]');
  await s.waitFor(`return /^Showing [0-9]+ of/.test(document.querySelector('app-dashboard .showing')?.textContent ?? '')`, 30000);
  await s.execute(`
    const bench = (window.__bench = { checks: [], gaps: [], shown: [] });
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) if (e.name === 'morvo-log-check') bench.checks.push([e.startTime, e.duration]);
    }).observe({ entryTypes: ['measure'] });
    let last = performance.now();
    const tick = () => {
      const t = performance.now();
      if (t - last > 8) bench.gaps.push([last, t - last]);
      last = t;
      setTimeout(tick, 0);
    };
    tick();
    new MutationObserver(() => bench.shown.push(performance.now()))
      .observe(document.querySelector('app-dashboard .showing'), { childList: true, characterData: true, subtree: true });
    return true;`);
  const state = () => s.execute('return window.__bench');
  const nextCheck = async (after) => {
    for (;;) {
      const b = await state();
      const c = b.checks.find(([start]) => start > after);
      if (c) return { check: c, bench: b };
      await sleep(200);
    }
  };

  // (b) unchanged checks, and the longest busy stretch overlapping them.
  const unchanged = [];
  let longest = 0;
  let after = 0;
  for (let i = 0; i < ROUNDS; i++) {
    const { check } = await nextCheck(after);
    after = check[0];
    await sleep(100);
    const b = await state();
    unchanged.push(check[1]);
    for (const [start, gap] of b.gaps) if (start < check[0] + check[1] && start + gap > check[0]) longest = Math.max(longest, gap);
  }

  // (a) checks that find a new line: from the check's start to the table showing it.
  const changed = [];
  const changedChecks = [];
  let longestChanged = 0;
  for (let i = 0; i < ROUNDS; i++) {
    const before = (await state()).shown.length;
    appendFileSync(log, lineAt(new Date()));
    const appended = (await state()).checks.at(-1)?.[0] ?? 0;
    const { check } = await nextCheck(appended);
    let b = await state();
    while (b.shown.length === before) {
      await sleep(100);
      b = await state();
    }
    changed.push(b.shown.at(-1) - check[0]);
    changedChecks.push(check[1]);
    await sleep(300);
    for (const [start, gap] of (await state()).gaps) if (start >= check[0]) longestChanged = Math.max(longestChanged, gap);
    await sleep(3500);
  }

  const size = statSync(log).size;
  console.log(`detection log: ${LINES} lines, ${(size / 1048576).toFixed(1)} MiB`);
  console.log(`(a) check finding a new line (read, parse, publish, recompute): median ${ms(median(changedChecks))}, max ${ms(Math.max(...changedChecks))}`);
  console.log(`    ... until the table shows it (a frame later):      median ${ms(median(changed))}, max ${ms(Math.max(...changed))}`);
  console.log(`    longest UI-thread task meanwhile:                  ${ms(longestChanged)}`);
  console.log(`(b) check finding nothing changed:                    median ${ms(median(unchanged))}, max ${ms(Math.max(...unchanged))}`);
  console.log(`    longest UI-thread task during (b) checks:          ${ms(longest)}`);
} finally {
  await app.stop();
  home.remove();
}
