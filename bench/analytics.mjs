// The detection log's three-second change check on a heavy log, in the real
// window through the real bridge, with a journal of 1,000 reflections beside
// it for the dashboard's patterns and week-by-hour map. Run: bench/analytics [lines]
//
// Prints, beside the log's size: (a) a check that finds a new line (and the
// time until the dashboard's table shows it); (b) a check that finds nothing
// changed; (c) switching the period, which recomputes chart, patterns and
// map; and the longest stretch the UI thread was busy meanwhile (from the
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
// One reflection a day for the last 1,000 days, moods and feeling words in turn.
const MOODS = [['bad', ['Stressed', 'Tired']], ['happy', ['Content']], ['sad', ['Lonely']], ['fearful', ['Anxious', 'Weak']]];
const JOURNAL = 1000;
writeFileSync(join(home.appData, 'morvo_journal.json'), JSON.stringify(Array.from({ length: JOURNAL }, (_, i) => {
  const date = new Date(now - i * 86400e3 - 3600e3).toISOString();
  const [mood, tags] = MOODS[i % MOODS.length];
  return { id: `bench-${i}`, date, mood, tags, note: `Reflection ${i}`, createdAt: date, updatedAt: date };
})));

const app = await launch(home);
const s = app.session;
try {
  await click(s, 'nav a.nav-item[href="/dashboard"]');
  await s.waitFor(`return /^Showing [0-9]+ of/.test(document.querySelector('app-dashboard .showing')?.textContent ?? '')`, 30000);
  await s.execute(`
    const bench = (window.__bench = { checks: [], gaps: [], shown: [], patterns: [] });
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) {
        if (e.name === 'morvo-log-check') bench.checks.push([e.startTime, e.duration]);
        if (e.name === 'morvo-patterns-drawn') bench.patterns.push([e.startTime, e.duration]);
      }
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
    // As the backend says when the log's file was touched but not changed.
    await s.execute(`window.dispatchEvent(new CustomEvent('morvo-log-changed')); return true;`);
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
  const changedTasks = [];
  for (let i = 0; i < ROUNDS; i++) {
    const before = (await state()).shown.length;
    // The backend's file monitor starts the check at once: note the last one before.
    const appended = (await state()).checks.at(-1)?.[0] ?? 0;
    appendFileSync(log, lineAt(new Date()));
    const { check } = await nextCheck(appended);
    let b = await state();
    while (b.shown.length === before) {
      await sleep(100);
      b = await state();
    }
    changed.push(b.shown.at(-1) - check[0]);
    changedChecks.push(check[1]);
    await sleep(300);
    changedTasks.push(Math.max(0, ...(await state()).gaps.filter(([start]) => start >= check[0]).map(([, gap]) => gap)));
    await sleep(3500);
  }

  // (c) period switches: the overlay, then chart, table, patterns and map for the new period.
  const switches = [];
  const switchTasks = [];
  for (let i = 0; i < ROUNDS; i++) {
    for (const nth of [3, 1, 2]) {
      const started = await s.execute('return performance.now()');
      await click(s, `.periods .period:nth-child(${nth})`);
      await s.waitFor(`return !document.querySelector('app-dashboard .overlay')`, 10000);
      switches.push((await s.execute('return performance.now()')) - started);
      await sleep(200);
      const after = (await state()).gaps.filter(([start]) => start >= started).map(([, gap]) => gap);
      switchTasks.push(Math.max(0, ...after));
    }
  }

  // The patterns card and the map alone: each update from its start until drawn,
  // and the longest UI-thread task inside it.
  const b = await state();
  const patternUpdates = b.patterns.map(([, d]) => d);
  const patternTasks = b.patterns.map(([start, d]) =>
    Math.max(0, ...b.gaps.filter(([g, gap]) => g < start + d && g + gap > start).map(([, gap]) => gap)));

  const size = statSync(log).size;
  console.log(`detection log: ${LINES} lines, ${(size / 1048576).toFixed(1)} MiB; journal: ${JOURNAL} reflections`);
  console.log(`(a) check finding a new line (read, parse, publish, recompute): median ${ms(median(changedChecks))}, max ${ms(Math.max(...changedChecks))}`);
  console.log(`    ... until the table shows it (a frame later):      median ${ms(median(changed))}, max ${ms(Math.max(...changed))}`);
  console.log(`    longest UI-thread task per check:                  median ${ms(median(changedTasks))}, max ${ms(Math.max(...changedTasks))}`);
  console.log(`(b) check finding nothing changed:                    median ${ms(median(unchanged))}, max ${ms(Math.max(...unchanged))}`);
  console.log(`    longest UI-thread task during (b) checks:          ${ms(longest)}`);
  console.log(`(c) period switch until drawn (includes the 50 ms settle): median ${ms(median(switches))}, max ${ms(Math.max(...switches))}`);
  console.log(`    longest UI-thread task per switch:                 median ${ms(median(switchTasks))}, max ${ms(Math.max(...switchTasks))}`);
  console.log(`patterns card and map, ${patternUpdates.length} updates from start until drawn: median ${ms(median(patternUpdates))}, max ${ms(Math.max(...patternUpdates))}`);
  console.log(`    longest UI-thread task overlapping them:           median ${ms(median(patternTasks))}, max ${ms(Math.max(...patternTasks))}`);
} finally {
  await app.stop();
  home.remove();
}
