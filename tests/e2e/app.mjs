// Starts the real application window through WebKitWebDriver with a private
// HOME and XDG directories.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readdirSync, readFileSync, existsSync, chmodSync, copyFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { WebDriverSession } from './webdriver.mjs';

const here = dirname(fileURLToPath(import.meta.url));
export const repo = resolve(here, '..', '..');
export const buildDir = process.env.MORVO_BUILD_DIR ?? join(repo, 'build');
export const appBinary = join(buildDir, 'morvo');
export const fixtures = join(repo, 'tests', 'fixtures');

export function sleep(ms) {
  return new Promise((r) => setTimeout(r, ms));
}

function freePort() {
  return new Promise((res, rej) => {
    const srv = createServer();
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => res(port));
    });
    srv.on('error', rej);
  });
}

/** A private home with the XDG directories the app uses. */
export function makeHome() {
  const root = mkdtempSync(join(tmpdir(), 'morvo-e2e-'));
  const dirs = { root, home: join(root, 'home'), run: join(root, 'run') };
  for (const d of [dirs.home, dirs.run, join(root, 'config'), join(root, 'data'), join(root, 'cache')]) {
    mkdirSync(d, { recursive: true });
  }
  chmodSync(dirs.run, 0o700);
  dirs.env = {
    ...process.env,
    HOME: dirs.home,
    XDG_RUNTIME_DIR: dirs.run,
    XDG_CONFIG_HOME: join(root, 'config'),
    XDG_DATA_HOME: join(root, 'data'),
    XDG_CACHE_HOME: join(root, 'cache'),
  };
  dirs.appData = join(dirs.home, 'Library', 'Application Support', 'Morvo');
  dirs.backendLog = join(dirs.appData, 'morvo_backend.log');
  dirs.readBackendLog = () => (existsSync(dirs.backendLog) ? readFileSync(dirs.backendLog, 'utf8') : '');
  // The app's helper processes may still be writing their caches as it ends.
  dirs.remove = () => {
    try {
      rmSync(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    } catch {
      // a leftover temporary folder is not worth failing a test for
    }
  };
  return dirs;
}

/**
 * A copy of the app laid out as an installed tree, with a stand-in detector
 * in its resources when one is named.
 */
export function installApp(home, detectorFixture) {
  const dir = join(home.root, 'app');
  mkdirSync(dir, { recursive: true });
  copyFileSync(appBinary, join(dir, 'morvo'));
  chmodSync(join(dir, 'morvo'), 0o755);
  mkdirSync(join(dir, 'resources', '_up_', 'sounds'), { recursive: true });
  if (detectorFixture) {
    const target = join(dir, 'resources', '_up_', 'python', 'dist', 'morvo');
    mkdirSync(target, { recursive: true });
    copyFileSync(join(fixtures, 'detectors', detectorFixture), join(target, 'morvo'));
    chmodSync(join(target, 'morvo'), 0o755);
  }
  return join(dir, 'morvo');
}

/**
 * Starts the driver and a session on the app; returns {session, driver, stop}.
 * The first-launch welcome flow is marked done unless `welcome` is set.
 */
export async function launch(home, { binary = appBinary, args = [], cwd = repo, welcome = false } = {}) {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], { env: home.env, cwd, stdio: 'ignore' });
  const base = `http://127.0.0.1:${port}`;
  for (let i = 0; ; i++) {
    try {
      await fetch(base + '/status');
      break;
    } catch (e) {
      if (i > 100) throw e;
      await sleep(50);
    }
  }
  let session;
  try {
    session = await WebDriverSession.create(base, {
      'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] },
      // A dialog stays open for the test to read and answer.
      unhandledPromptBehavior: 'ignore',
    });
  } catch (error) {
    driver.kill('SIGKILL');
    throw error;
  }
  const stop = async () => {
    // A session that does not end in time is left to the driver's own end.
    await Promise.race([session.delete(), sleep(5000)]);
    const ended = new Promise((r) => driver.once('exit', r));
    driver.kill('SIGTERM');
    await Promise.race([ended, sleep(5000)]);
    // An app that did not end would hold the test's output open: end it.
    await waitUntil(() => appProcesses(binary, home).length === 0, 5000, 'the app to end').catch(() => {
      for (const pid of appProcesses(binary, home)) {
        try {
          process.kill(Number(pid), 'SIGKILL');
        } catch {
          // it ended meanwhile
        }
      }
    });
  };
  try {
    await session.waitFor('return document.readyState === "complete" && !!window.__MORVO_IPC__');
    if (!welcome && (await session.execute(`return localStorage.getItem('hasCompletedWelcome')`)) !== 'true') {
      // Reload after the script has answered, so no command waits on a page that goes away.
      await session.execute(`localStorage.setItem('hasCompletedWelcome', 'true'); window.__reloading = true;
        setTimeout(() => location.reload(), 0); return true;`);
      await session.waitFor(
        'return !window.__reloading && document.readyState === "complete" && !!document.querySelector("nav")',
      );
    }
  } catch (error) {
    await stop();
    throw error;
  }
  return { session, driver, stop };
}

/** The processes whose command line matches text and that run in this home (others' may end meanwhile). */
export function processesOfHome(text, home) {
  return processesMatching(text).filter((pid) => {
    try {
      return readFileSync(`/proc/${pid}/environ`, 'latin1').split('\0').includes(`HOME=${home.home}`);
    } catch {
      return false;
    }
  });
}

/** Running instances of binary that belong to this home. */
const appProcesses = (binary, home) => processesOfHome(`^${binary} --automation`, home);

/** A process and every process it started, their children too. */
export function descendants(pid) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {
      // ended meanwhile
    }
  }
  const out = [];
  const todo = [pid];
  while (todo.length) {
    const p = todo.pop();
    out.push(p);
    todo.push(...(children.get(p) ?? []));
  }
  return out;
}

/** Process ids of running programs whose command line contains text. */
export function processesMatching(text) {
  try {
    return execFileSync('pgrep', ['-f', text], { encoding: 'utf8' }).trim().split('\n').filter(Boolean);
  } catch {
    return [];
  }
}

export async function waitUntil(predicate, timeoutMs = 10000, what = 'condition') {
  const end = Date.now() + timeoutMs;
  while (!(await predicate())) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

/** The stand-in notification server on the session bus; records what it was asked to show. */
export async function startNotificationServer(home, action = 'default') {
  const record = join(home.root, 'notifications.log');
  const server = spawn(join(buildDir, 'tests', 'fake_notification_server'), [record, action], {
    env: home.env,
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  await new Promise((res, rej) => {
    server.stdout.once('data', res);
    server.once('exit', () => rej(new Error('notification server ended')));
    // A server left over from another test would hold the name: fail, do not hang.
    setTimeout(() => rej(new Error('notification server did not start')), 10000).unref();
  });
  return {
    shown: () => (existsSync(record) ? readFileSync(record, 'utf8').split('\n').filter(Boolean) : []),
    // A click, or the action named at start.
    click: () => server.kill('SIGUSR1'),
    stop: () => server.kill('SIGTERM'),
  };
}

/** A sound server with one silent output in the home's runtime folder; lists what plays on it. */
export async function startAudioServer(home) {
  const server = spawn(
    'pulseaudio',
    ['-n', '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no', '-F', '/dev/null',
      '--load=module-null-sink sink_name=silent', '--load=module-native-protocol-unix'],
    { env: home.env, stdio: 'ignore' },
  );
  const pactl = (...args) => execFileSync('pactl', args, { env: home.env, encoding: 'utf8' });
  await waitUntil(() => {
    try {
      return pactl('info').includes('Server String');
    } catch {
      return false;
    }
  }, 10000, 'the sound server');
  return {
    /** The streams playing now, with their volume as a percentage. */
    streams: () =>
      JSON.parse(pactl('--format=json', 'list', 'sink-inputs')).map((input) => ({
        name: input.properties['application.name'] ?? '',
        volume: Number(String(Object.values(input.volume)[0]?.value_percent ?? '').replace('%', '')),
      })),
    stop: () => server.kill('SIGTERM'),
  };
}

/**
 * Waits until the page has rendered what the last event changed: Angular
 * renders in a task it queues after the event, so two tasks queued now run after it.
 */
async function settle(session) {
  try {
    await session.executeAsync(`setTimeout(() => setTimeout(() => done(true)));`);
  } catch (error) {
    // A dialog the event opened holds the page until the test answers it.
    if (!String(error.message).includes('unexpected alert open')) throw error;
  }
}

/** Clicks the element matching a CSS selector, and lets the page render the result. */
export async function click(session, selector) {
  const el = await session.call('POST', '/element', { using: 'css selector', value: selector });
  await session.call('POST', `/element/${Object.values(el)[0]}/click`, {});
  await settle(session);
}

/** WebDriver's codes for the keys the tests press. */
export const KEY = {
  Tab: '\uE004', Enter: '\uE007', Escape: '\uE00C', Space: ' ', End: '\uE010', Home: '\uE011',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
};

/** Presses keys one after another on whatever has the focus, and lets the page render the result. */
export async function press(session, ...keys) {
  const actions = keys.flatMap((value) => [{ type: 'keyDown', value }, { type: 'keyUp', value }]);
  await session.call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  await settle(session);
}

/** What has the focus: its tag, its text and its accessible name's parts. */
export function focused(session) {
  return session.execute(`const e = document.activeElement;
    const named = (e.getAttribute('aria-labelledby') ?? '').split(' ').filter(Boolean)
      .map((id) => document.getElementById(id)?.textContent.trim()).join(' ');
    return { tag: e.tagName.toLowerCase(), text: e.textContent.trim(), name: e.getAttribute('aria-label') ?? named };`);
}

/** Types a value into the field matching selector, as the user would, and lets the page render the result. */
export async function typeInto(session, selector, value) {
  await session.execute(
    `const el = document.querySelector(arguments[0]); el.value = arguments[1]; el.dispatchEvent(new Event('input')); return true;`,
    [selector, value],
  );
  await settle(session);
}

/** The trimmed text of the first element matching selector, or null. */
export function textOf(session, selector) {
  return session.execute(`const e = document.querySelector(arguments[0]); return e ? e.textContent.trim() : null;`, [
    selector,
  ]);
}
