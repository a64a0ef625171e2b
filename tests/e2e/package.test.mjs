// The Debian package: built with CPack from this build, checked with the
// desktop's validators and lintian, then unpacked into a private root and
// started from there.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, lstatSync, mkdtempSync, readFileSync, readdirSync, readlinkSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { buildDir, launch, makeHome, waitUntil } from './app.mjs';

const work = mkdtempSync(join(tmpdir(), 'morvo-package-'));
const root = join(work, 'root');
let deb;

function run(command, args) {
  return execFileSync(command, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
}

/** Width and height from a PNG's header. */
function pngSize(file) {
  const bytes = readFileSync(file);
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

before(() => {
  run('cpack', ['-G', 'DEB', '--config', join(buildDir, 'CPackConfig.cmake'), '-B', work]);
  deb = join(work, readdirSync(work).find((f) => f.endsWith('.deb')));
  run('dpkg-deb', ['-x', deb, root]);
});

after(() => rmSync(work, { recursive: true, force: true }));

test('the package lays out the command, desktop entry, icons and metadata, and passes the validators', () => {
  assert.equal(readlinkSync(join(root, 'usr/bin/morvo')), '../lib/morvo/morvo');
  assert.ok(lstatSync(join(root, 'usr/lib/morvo/resources/_up_/python/dist/morvo/morvo')).mode & 0o111);
  for (const size of [16, 22, 24, 32, 48, 64, 128, 256, 512]) {
    const icon = join(root, `usr/share/icons/hicolor/${size}x${size}/apps/com.app.morvo.png`);
    assert.deepEqual(pngSize(icon), [size, size], icon);
  }
  assert.ok(existsSync(join(root, 'usr/share/icons/hicolor/scalable/apps/com.app.morvo.svg')));

  const entry = join(root, 'usr/share/applications/com.app.morvo.desktop');
  run('desktop-file-validate', [entry]);
  const text = readFileSync(entry, 'utf8');
  for (const line of ['Name=Morvo', 'Exec=morvo', 'Icon=com.app.morvo', 'StartupWMClass=com.app.morvo'])
    assert.ok(text.split('\n').includes(line), line);
  const metainfo = join(root, 'usr/share/metainfo/com.app.morvo.metainfo.xml');
  run('appstreamcli', ['validate', '--no-net', metainfo]);
  assert.match(readFileSync(metainfo, 'utf8'), /<release version="1\.0\.0" date="\d{4}-\d\d-\d\d">/);

  // No maintainer scripts: removing the package removes exactly what it brought.
  const info = run('dpkg-deb', ['-I', deb]);
  const members = [...info.matchAll(/^\s+\d+ bytes,\s+\d+ lines\s+(\S+)/gm)].map((m) => m[1]);
  assert.deepEqual(members.sort(), ['control', 'md5sums']);
  // The libraries' packages and those no link reveals.
  const depends = run('dpkg-deb', ['-f', deb, 'Depends']);
  for (const name of ['libwebkit2gtk-4.1-0', 'libopencv-dnn406', 'libout123-0', 'gstreamer1.0-plugins-good', 'mpg123',
    'fonts-noto-color-emoji'])
    assert.match(depends, new RegExp(`(^|, )${name.replace(/[.+]/g, '\\$&')}( |,|$)`), name);
  run('lintian', ['--fail-on', 'error,warning', deb]);
});

test('the unpacked app opens its window with the logo and starts the detector from its own resources', async () => {
  const home = makeHome();
  home.env.MORVO_DETECTOR_SOURCE =
    'videotestsrc is-live=true ! video/x-raw,width=640,height=480,framerate=15/1 ! videoconvert ! appsink';
  const command = join(root, 'usr/bin/morvo');
  const app = await launch(home, { binary: command });
  try {
    assert.equal(await app.session.title(), 'Morvo');
    await app.session.waitFor(`return document.querySelector('app-page-header h1')?.textContent === 'Home'`);

    // The desktop groups the window under the entry, and shows the logo.
    const tree = run('xwininfo', ['-root', '-tree']);
    // The main window, not GTK's hidden 10 x 10 client leader of the same name.
    const id = tree.match(/^\s+(0x[0-9a-f]+) "Morvo": \([^)]*\)\s+1600x1000/m)?.[1];
    assert.ok(id, tree);
    assert.match(run('xprop', ['-id', id, 'WM_CLASS']), /= "com\.app\.morvo", "com\.app\.morvo"/);
    const icon = run('xprop', ['-id', id, '-notype', '-f', '_NET_WM_ICON', '32c', ' $0 x $1', '_NET_WM_ICON']);
    assert.equal(icon.trim(), '_NET_WM_ICON 256 x 256');

    const detector = join(root, 'usr/lib/morvo/resources/_up_/python/dist/morvo/morvo');
    const started = await app.session.invoke('start_detector', { alert: 'silent', volume: 50 });
    assert.equal(started.value, `Detection started with executable at "${detector}"`);
    const logs = (await app.session.invoke('get_detector_logs')).value;
    assert.ok(logs.includes('[Python stdout] [READY]'), logs.join('\n'));
    assert.deepEqual(await app.session.invoke('stop_detector'), { value: 'Detector stopped successfully' });

    // Launch at login starts the installed command.
    const autostart = join(home.env.XDG_CONFIG_HOME, 'autostart', 'Morvo.desktop');
    await waitUntil(() => existsSync(autostart), 5000, 'the autostart entry');
    assert.match(readFileSync(autostart, 'utf8'), new RegExp(`\nExec="${command}"\n`));
  } finally {
    await app.stop();
    home.remove();
  }
});
