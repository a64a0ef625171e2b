// What a detection session leaves behind: the summed PSS of each of Morvo's
// processes (the app, WebKit's web and network processes; the stand-in
// detector not counted) after every 25 start/stop cycles, and the memory
// they wrote to themselves (private dirty pages and any swapped out): a leak
// grows that. Neither libraries shared with other processes nor file pages
// the kernel drops under pressure elsewhere move it. Each session is
// started through the invoke channel, shown on the home page as Active (the
// panel and its camera preview drawn) and stopped.
import { readFileSync } from 'node:fs';
import { descendants, installApp, launch, makeHome, processesMatching } from '../tests/e2e/app.mjs';

const cycles = Number(process.argv[2] ?? 200);
const home = makeHome();
const binary = installApp(home, 'monitoring');
const app = await launch(home, { binary });
const s = app.session;

function pssByProcess() {
  const [root] = processesMatching(`^${binary} --automation`);
  const sizes = new Map();
  for (const pid of descendants(Number(root))) {
    try {
      if (readFileSync(`/proc/${pid}/cmdline`, 'latin1').includes('dist/morvo')) continue;
      const name = readFileSync(`/proc/${pid}/comm`, 'latin1').trim();
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'latin1');
      const kib = (field) => Number(rollup.match(new RegExp(`${field}:\\s+(\\d+)`))[1]);
      const [pss, dirty] = sizes.get(name) ?? [0, 0];
      const swapped = kib('Swap');
      sizes.set(name, [
        pss + (kib('Pss') + kib('SwapPss')) / 1024,
        dirty + (kib('Private_Dirty') + swapped) / 1024,
      ]);
    } catch {
      // ended meanwhile
    }
  }
  return [...sizes].map(([name, [pss, dirty]]) => `${name} ${pss.toFixed(1)} (${dirty.toFixed(1)})`).join('   ');
}

const status = `return document.querySelector('[data-testid="detection-status"]')?.textContent.trim()`;
console.log(`${'cycles'.padStart(6)}   PSS (private dirty) in MiB`);
console.log(`${'0'.padStart(6)}   ${pssByProcess()}`);
for (let i = 1; i <= cycles; i++) {
  await s.invoke('start_detector', { alert: 'silent' });
  await s.waitFor(`${status} === 'Active'`);
  await s.invoke('stop_detector');
  await s.waitFor(`${status} !== 'Active'`);
  if (i % 25 === 0) console.log(`${String(i).padStart(6)}   ${pssByProcess()}`);
}
await app.stop();
home.remove();
