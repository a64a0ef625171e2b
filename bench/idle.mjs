// What an idle window costs: CPU time of a program and every process it
// started, over a quiet period after it has settled; then what one pass of
// the home page's status poll costs, beside a page timer alone.
import { spawn } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { buildDir, descendants, launch, makeHome, processesMatching, sleep } from '../tests/e2e/app.mjs';

const seconds = Number(process.argv[2] ?? 60);
// Past the start-up tail: the first JIT compilations and collections of the page.
const SETTLE_MS = 30000;
const TICKS = 100; // USER_HZ

/** utime + stime of one /proc stat file: its name and ticks. */
function statTicks(path) {
  const stat = readFileSync(path, 'utf8');
  const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return { name, ticks: Number(fields[11]) + Number(fields[12]) };
}

/** utime + stime of each process and of each of its threads, in ticks, by pid and by "pid/tid". */
function cpuTicks(root) {
  const ticks = new Map();
  for (const pid of descendants(root)) {
    try {
      const process = statTicks(`/proc/${pid}/stat`);
      ticks.set(pid, process);
      for (const tid of readdirSync(`/proc/${pid}/task`))
        ticks.set(`${pid}/${tid}`, { ...statTicks(`/proc/${pid}/task/${tid}/stat`), process: process.name });
    } catch {
      // ended meanwhile
    }
  }
  return ticks;
}

const share = (ticks) => (100 * ticks) / TICKS / seconds;

/** Share of one core used by root's processes over the period, per process and in sum, and the busiest threads. */
async function idleShare(root) {
  await sleep(SETTLE_MS);
  const before = cpuTicks(root);
  await sleep(seconds * 1000);
  const after = cpuTicks(root);
  const parts = [];
  const threads = [];
  let total = 0;
  for (const [key, { name, ticks, process }] of after) {
    const used = ticks - (before.get(key)?.ticks ?? 0);
    if (process) {
      if (used > 0) threads.push({ name: `${process}:${name}`, used });
      continue;
    }
    total += used;
    parts.push(`${name} ${share(used).toFixed(2)} %`);
  }
  threads.sort((a, b) => b.used - a.used);
  return { share: share(total), parts, threads: threads.slice(0, 8) };
}

function report(name, { share: total, parts, threads }) {
  console.log(`${name.padEnd(24)} ${total.toFixed(2).padStart(5)} % of one core over ${seconds} s   (${parts.join(', ')})`);
  console.log(`${''.padEnd(24)} busiest threads: ${threads.map((t) => `${t.name} ${share(t.used).toFixed(2)} %`).join(', ')}`);
}

const bareHome = makeHome();
const bare = spawn(join(buildDir, 'bench', 'bare_window'), [], { env: bareHome.env, stdio: 'ignore' });
const bareShare = await idleShare(bare.pid);
bare.kill('SIGTERM');
bareHome.remove();
report('bare WebKitGTK window', bareShare);

/** CPU ticks of each process of root's tree, by process name. */
function ticksByName(root) {
  const sums = new Map();
  for (const { name, ticks, process } of cpuTicks(root).values())
    if (!process) sums.set(name, (sums.get(name) ?? 0) + ticks);
  return sums;
}

/**
 * CPU of one pass of a page loop body, per process, in ms: the loop runs
 * 300 times 100 ms apart and the same time idle before it is subtracted. The
 * loop is left to run rather than waited for through WebDriver, whose own
 * polling of the page would be counted.
 */
async function perPass(root, session, body) {
  const passes = 300, gapMs = 100, waitMs = passes * gapMs * 1.1 + 2000;
  const start = ticksByName(root);
  await sleep(waitMs);
  const idle = ticksByName(root);
  await session.execute(`window.__passes = 0; (async () => { for (let i = 0; i < ${passes}; i++) {
    ${body}; await new Promise((r) => setTimeout(r, ${gapMs})); window.__passes++; } })(); return true;`);
  await sleep(waitMs);
  const end = ticksByName(root);
  if ((await session.execute('return window.__passes')) !== passes) throw new Error('the page loop did not finish');
  const spent = (name, from, to) => (to.get(name) ?? 0) - (from.get(name) ?? 0);
  const ms = (name) => ((spent(name, idle, end) - spent(name, start, idle)) * (1000 / TICKS)) / passes;
  return [...end.keys()].map((name) => `${name} ${ms(name).toFixed(2)} ms`).join(', ');
}

const home = makeHome();
const app = await launch(home);
const [pid] = processesMatching(`^${join(buildDir, 'morvo')} --automation`);
const morvoShare = await idleShare(Number(pid));
report('Morvo (home page)', morvoShare);
// What the page's status poll costs each time, beside a page timer alone.
const timerCost = await perPass(Number(pid), app.session, 'JSON.parse(JSON.stringify({ at: i }))');
const callCost = await perPass(Number(pid), app.session, "await window.__MORVO_IPC__.invoke('get_detector_status')");
await app.stop();
home.remove();
console.log(`${'a page timer'.padEnd(24)} ${timerCost}`);
console.log(`${'a status round trip'.padEnd(24)} ${callCost}   (CPU per pass, 100 ms apart)`);

// Closed to the tray: the window hidden, the page's pollers resting, the
// backend following the detection log. Closing hides the window only while a
// panel shows tray items: the stand-in panel is there.
const hiddenHome = makeHome();
const panel = spawn(join(buildDir, 'tests', 'fake_status_watcher'), [], { env: hiddenHome.env, stdio: ['ignore', 'pipe', 'ignore'] });
await new Promise((resolve) => panel.stdout.once('data', resolve));
const hiddenApp = await launch(hiddenHome);
await hiddenApp.session.invoke('set_keep_watching', { on: true });
await hiddenApp.session.closeWindow();
const [hiddenPid] = processesMatching(`^${join(buildDir, 'morvo')} --automation`);
const hiddenShare = await idleShare(Number(hiddenPid));
await hiddenApp.stop();
panel.kill('SIGTERM');
hiddenHome.remove();
report('Morvo (closed to tray)', hiddenShare);
console.log(`goals: Morvo <= 0.20 %, closed to the tray <= 0.05 %`);
