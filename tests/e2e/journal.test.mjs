// The journal page in the real window: writing, reading, editing, deleting
// and exporting reflections, and what happens to a damaged stored journal.
import { test, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { execFileSync } from 'node:child_process';
import { appBinary, click, descendants, launch, makeHome, processesOfHome, sleep, textOf, typeInto, waitUntil } from './app.mjs';

let cleanup = [];
afterEach(async () => {
  for (const c of cleanup.reverse()) await c();
  cleanup = [];
});

/** The app on the journal page, with local storage preset when asked. */
async function openJournal(storage = {}) {
  const home = makeHome();
  const app = await launch(home);
  cleanup.push(async () => {
    await app.stop();
    home.remove();
  });
  const s = app.session;
  await s.execute(
    `for (const [k, v] of Object.entries(arguments[0])) localStorage.setItem(k, v); location.href = '/journal'; return true;`,
    [storage],
  );
  await sleep(300);
  await s.waitFor(`return document.querySelector('app-page-header h1')?.textContent === 'Journal'`);
  return { home, s };
}

const subtitleOfList = (s) =>
  s.execute(`return [...document.querySelectorAll('app-card')].find((c) => c.textContent.includes('Your Past Reflections'))
    ?.querySelector('.card-titles p')?.textContent`);
/** The app's blocking message, as the user sees it: its title and text; null when none is open. */
const appAlert = (s) =>
  s.execute(`const d = document.querySelector('dialog.app-alert[open]');
    return d ? { title: d.querySelector('h2').textContent, text: d.querySelector('.app-alert-message').textContent } : null;`);

test('write a reflection, then read, edit and delete it in the dialog', async () => {
  const { s } = await openJournal();
  assert.equal(await subtitleOfList(s), '0 entries');
  assert.equal(await textOf(s, 'app-journal .empty-title'), 'No reflections yet');
  assert.equal(await s.execute(`return document.querySelector('app-journal .export').disabled`), true);

  await click(s, 'app-mood-picker button[aria-label="Fearful"]');
  const offered = await s.execute(`return [...document.querySelectorAll('app-tag-selector .tag')].map((b) => b.textContent.trim())`);
  assert.deepEqual(offered, ['Scared', 'Anxious', 'Insecure', 'Weak', 'Rejected', 'Threatened']);
  await click(s, 'app-tag-selector .tag:nth-child(4)');
  await click(s, 'app-tag-selector .tag:nth-child(1)');
  assert.equal(await textOf(s, 'app-tag-selector .count'), '2 tags selected');
  await typeInto(s, '#entry-note', '  before the meeting <b>really</b>  ');
  assert.equal(await textOf(s, 'app-journal-entry-form .counter'), '36/500 characters');
  await click(s, 'app-journal-entry-form .save');
  await s.waitFor(`return document.querySelector('.saved-banner')?.textContent.trim() === 'Reflection saved ✨'`);

  await s.waitFor(`return !!document.querySelector('[data-testid="today-saved"]')`);
  assert.equal(await textOf(s, '[data-testid="today-saved"] .today-title'), "Today's reflection is saved");
  assert.equal(await subtitleOfList(s), '1 entries');
  assert.equal(await textOf(s, 'app-reflection-item .note'), 'before the meeting <b>really</b>');
  const stored = JSON.parse(await s.execute(`return localStorage.getItem('morvo_journal_entries')`));
  assert.deepEqual([stored[0].mood, stored[0].tags, stored[0].note], ['fearful', ['Weak', 'Scared'], 'before the meeting <b>really</b>']);
  await s.waitFor(`return !!document.querySelector('app-insights-cards canvas')`);

  await click(s, 'app-reflection-item');
  await s.waitFor(`return !!document.querySelector('[role="dialog"]')`);
  assert.equal(await textOf(s, '[role="dialog"] .mood'), '😨 Fearful');
  assert.equal(await s.execute(`return document.querySelector('[role="dialog"]').textContent.includes('Last edited:')`), false);
  await click(s, '[aria-label="Edit reflection"]');
  await click(s, '[role="dialog"] app-mood-picker button[aria-label="Sad"]');
  await click(s, '[role="dialog"] app-tag-selector .tag:nth-child(6)');
  await typeInto(s, '#edit-note', '');
  await click(s, '[role="dialog"] .edit-buttons .primary');
  await s.waitFor(`return document.querySelector('[role="dialog"] .mood')?.textContent.trim() === '😢 Sad'`);
  assert.match(await textOf(s, '[role="dialog"] .stamps'), /Last edited:/);
  assert.equal(await s.execute(`return [...document.querySelectorAll('[role="dialog"] h3')].map((h) => h.textContent)`).then((h) => h.join()), 'Mood,Context Tags');
  assert.equal(await s.execute(`return !!document.querySelector('app-reflection-item .note')`), false);

  await click(s, '[role="dialog"] .danger .destructive');
  assert.equal(await textOf(s, '[role="dialog"] .confirm p'), 'Are you sure? This cannot be undone.');
  await click(s, '[role="dialog"] .confirm .destructive');
  await s.waitFor(`return !document.querySelector('[role="dialog"]') && !!document.querySelector('app-journal .empty')`);
  assert.equal(await subtitleOfList(s), '0 entries');
});

test('export writes the reflections to the desktop as an inert, print-ready document', async () => {
  const entry = (id, note) => ({
    id, date: new Date(Date.now() - 86400e3).toISOString(), mood: 'happy', tags: ['Proud'], note,
    createdAt: new Date().toISOString(), updatedAt: new Date().toISOString(),
  });
  const { home, s } = await openJournal({
    morvo_journal_entries: JSON.stringify([entry('one', '<script>alert(1)</script> & café'), entry('two', undefined)]),
  });
  await click(s, 'app-journal .export');
  await s.waitFor(`return /^Reflections saved to /.test(document.querySelector('.toast-success')?.textContent.trim() ?? '')`);
  const desktop = join(home.home, 'Desktop');
  const [file] = readdirSync(desktop);
  assert.match(file, /^morvo-reflections-\d{4}-\d\d-\d\d_\d\d-\d\d\.html$/);
  assert.equal(await textOf(s, '.toast-success'), `Reflections saved to ${join(desktop, file)}`);
  const html = readFileSync(join(desktop, file), 'utf8');
  assert.ok(html.startsWith('<!DOCTYPE html>'));
  assert.equal((html.match(/<article class="entry">/g) ?? []).length, 2);
  assert.ok(html.includes('&lt;script&gt;alert(1)&lt;/script&gt; &amp; café'));
  assert.ok(!html.includes('<script>'));
  assert.ok(html.includes('No description added.'));
});

/** Makes saving the journal file fail (a folder stands where it goes), or work again. */
const refuseDisk = (home) => {
  rmSync(join(home.appData, 'morvo_journal.json'), { force: true });
  mkdirSync(join(home.appData, 'morvo_journal.json'));
};
const allowDisk = (home) => rmSync(join(home.appData, 'morvo_journal.json'), { recursive: true, force: true });

test('a save that the journal file does not take is reported in a dialog and keeps what was typed', async () => {
  const { home, s } = await openJournal();
  refuseDisk(home);
  // Fill the origin's storage so that the next write fails.
  await s.execute(`let i = 0;
    for (let size = 1 << 20; size >= 1; size >>= 1) {
      try { for (;;) localStorage.setItem('f' + i++, 'x'.repeat(size)); } catch { /* the next size is smaller */ }
    }
    return i;`);
  await click(s, 'app-mood-picker button[aria-label="Bad"]');
  await click(s, 'app-tag-selector .tag:nth-child(2)');
  await typeInto(s, '#entry-note', 'x'.repeat(300));
  await click(s, 'app-journal-entry-form .save');
  await waitUntil(async () => (await appAlert(s)) !== null, 5000, 'the alert');
  assert.deepEqual(await appAlert(s), {
    title: 'Morvo',
    text: 'Failed to save reflection. Please try again. The journal file could not be written.',
  });
  // No web dialog titled with the page's address.
  assert.equal(await s.call('GET', '/alert/text').catch(() => null), null);
  await click(s, 'dialog.app-alert .app-alert-ok');
  assert.equal(await appAlert(s), null);
  assert.equal(await textOf(s, 'app-journal-entry-form .save'), 'Save Reflection');
  assert.equal(await textOf(s, 'app-tag-selector .count'), '1 tag selected');
  assert.equal(await s.execute(`return document.querySelector('#entry-note').value.length`), 300);
});

test('a refused save retried is stored once, and a refused delete leaves the entry everywhere', async () => {
  const { home, s } = await openJournal();
  await click(s, 'app-mood-picker button[aria-label="Happy"]');
  refuseDisk(home);
  await click(s, 'app-journal-entry-form .save');
  await waitUntil(async () => (await appAlert(s)) !== null, 5000, 'the alert');
  await click(s, 'dialog.app-alert .app-alert-ok');
  allowDisk(home);
  await click(s, 'app-journal-entry-form .save');
  await s.waitFor(`return !!document.querySelector('[data-testid="today-saved"]')`);
  const stored = () => s.execute(`return JSON.parse(localStorage.getItem('morvo_journal_entries')).length`);
  assert.equal(await stored(), 1);
  assert.equal(JSON.parse(readFileSync(join(home.appData, 'morvo_journal.json'), 'utf8')).length, 1);
  assert.equal(await subtitleOfList(s), '1 entries');

  await click(s, 'app-reflection-item');
  await s.waitFor(`return !!document.querySelector('[role="dialog"]')`);
  await click(s, '[role="dialog"] .danger .destructive');
  refuseDisk(home);
  await click(s, '[role="dialog"] .confirm .destructive');
  await waitUntil(async () => (await appAlert(s)) !== null, 5000, 'the alert');
  assert.equal((await appAlert(s)).text, 'Failed to delete entry. Please try again. The journal file could not be written.');
  await click(s, 'dialog.app-alert .app-alert-ok');
  assert.equal(await s.execute(`return !!document.querySelector('[role="dialog"]')`), true);
  // Leaving the page and coming back reads the journal service afresh.
  await click(s, '[role="dialog"] [aria-label="Close modal"]');
  await click(s, 'nav a.nav-item[href="/home"]');
  await click(s, 'nav a.nav-item[href="/journal"]');
  await s.waitFor(`return !!document.querySelector('app-reflection-item')`);
  assert.equal(await subtitleOfList(s), '1 entries');
  assert.equal(await stored(), 1);
  allowDisk(home);
});

test('when the desktop cannot take the export, it lands in the download folder and never over a file', async () => {
  const entry = { id: 'one', date: new Date().toISOString(), mood: 'happy', tags: [], createdAt: new Date().toISOString() };
  const { home, s } = await openJournal({ morvo_journal_entries: JSON.stringify([entry]) });
  writeFileSync(join(home.home, 'Desktop'), 'a file where the folder would be');
  const downloads = join(home.home, 'Downloads');
  const listed = () => (existsSync(downloads) ? readdirSync(downloads) : []);
  for (let i = 1; i <= 2; i++) {
    await click(s, 'app-journal .export');
    await waitUntil(() => listed().length === i, 10000, `download ${i}`);
    await s.waitFor(`return [...document.querySelectorAll('.toast-success')].some((t) =>
      t.textContent.trim() === 'Reflections saved to your downloads folder')`, 5000);
  }
  const files = readdirSync(downloads).sort();
  assert.equal(files.length, 2, files.join());
  assert.match(files[0], /^morvo-reflections-\d{4}-\d\d-\d\d_\d\d-\d\d( \(2\))?\.html$/);
  for (const file of files) assert.match(readFileSync(join(downloads, file), 'utf8'), /<article class="entry">/);

  // Nowhere to save: the user is told, and no toast claims otherwise.
  rmSync(downloads, { recursive: true });
  writeFileSync(downloads, 'a file where the folder would be');
  await click(s, 'app-journal .export');
  await waitUntil(async () => (await appAlert(s)) !== null, 10000, 'the alert');
  assert.equal((await appAlert(s)).text, 'Failed to export your journal. Please try again.');
});

/** The app of this home and every process it started (the web view's own processes too). */
const appTree = (home) =>
  processesOfHome(`^${appBinary} --automation`, home).flatMap((pid) => descendants(Number(pid)));

/** Writes a reflection in the journal page and waits for it to show as saved. */
async function writeReflection(s, mood = 'Happy') {
  await s.execute(`location.href = '/journal'; return true;`);
  await s.waitFor(`return !!document.querySelector('app-mood-picker')`);
  await click(s, `app-mood-picker button[aria-label="${mood}"]`);
  await click(s, 'app-journal-entry-form .save');
  await s.waitFor(`return !!document.querySelector('[data-testid="today-saved"]')`);
}

test('a reflection shown as saved survives any ending right after, even of the whole process tree', async () => {
  for (const ending of ['kill -9 of the whole tree at once', 'kill -9 after 1 s', 'close at once']) {
    const home = makeHome();
    cleanup.push(async () => home.remove());
    let app = await launch(home);
    await writeReflection(app.session);
    if (ending === 'close at once') {
      await app.session.closeWindow();
    } else {
      if (ending.endsWith('1 s')) await sleep(1000);
      for (const pid of appTree(home)) process.kill(Number(pid), 'SIGKILL');
    }
    await app.stop();
    app = await launch(home);
    const s = app.session;
    await s.execute(`location.href = '/journal'; return true;`);
    await s.waitFor(`return !!document.querySelector('[data-testid="today-saved"]')`, 10000);
    const stored = JSON.parse((await s.execute(`return localStorage.getItem('morvo_journal_entries')`)) ?? '[]');
    await app.stop();
    assert.equal(stored.length, 1, ending);
    assert.equal(stored[0].mood, 'happy', ending);
  }
});

test('when the web view cannot keep its storage, reflections are kept all the same', async () => {
  const home = makeHome();
  cleanup.push(async () => home.remove());
  // A data folder whose name is not UTF-8 (a home named in Latin-1): the web view's storage lives only in memory.
  const binary = join(home.root, 'morvo-latin1');
  writeFileSync(binary, `#!/bin/sh\nXDG_DATA_HOME="$(printf '${home.root}/donn\\351es')" exec '${appBinary}' "$@"\n`, { mode: 0o755 });
  let app = await launch(home, { binary });
  await writeReflection(app.session, 'Sad');
  await app.stop();
  app = await launch(home, { binary });
  const s = app.session;
  assert.equal(await s.execute(`return localStorage.getItem('morvo_journal_entries')`), null, 'local storage kept nothing');
  await s.execute(`location.href = '/journal'; return true;`);
  await s.waitFor(`return !!document.querySelector('app-reflection-item')`, 10000);
  assert.equal(await subtitleOfList(s), '1 entries');
  assert.equal(await textOf(s, 'app-reflection-item .emoji'), '😢');
  await app.stop();
});

test('a reflection the disk refuses is reported with the reason and kept in the form, and a retry saves it once', async () => {
  const home = makeHome();
  cleanup.push(async () => home.remove());
  mkdirSync(home.appData, { recursive: true });
  // The app in a mount namespace of its own, with its data folder on a small file system.
  const binary = join(home.root, 'morvo-small-disk');
  writeFileSync(binary, `#!/bin/sh\nexec unshare -m --propagation private sh -c 'mount -t tmpfs -o size=2m tmpfs "$0" && exec "$@"' '${home.appData}' '${appBinary}' "$@"\n`, { mode: 0o755 });
  const app = await launch(home, { binary });
  cleanup.push(async () => app.stop());
  const s = app.session;
  const [pid] = appTree(home);
  const data = `/proc/${pid}/root${home.appData}`;
  const journalFile = join(data, 'morvo_journal.json');
  const filler = join(data, 'filler');
  try {
    writeFileSync(filler, Buffer.alloc(4 << 20));
  } catch (error) {
    assert.equal(error.code, 'ENOSPC'); // full, as meant
  }
  const refused = async (reason) => {
    await waitUntil(async () => (await appAlert(s)) !== null, 10000, 'the alert');
    assert.deepEqual(await appAlert(s), { title: 'Morvo', text: `Failed to save reflection. Please try again. ${reason}` });
    await click(s, 'dialog.app-alert .app-alert-ok');
    assert.equal(await s.execute(`return document.querySelector('#entry-note').value`), 'after lunch');
    assert.equal(await s.execute(`return !!document.querySelector('[data-testid="today-saved"]')`), false);
  };

  await s.execute(`location.href = '/journal'; return true;`);
  await s.waitFor(`return !!document.querySelector('app-mood-picker')`);
  await click(s, 'app-mood-picker button[aria-label="Happy"]');
  await typeInto(s, '#entry-note', 'after lunch');
  await click(s, 'app-journal-entry-form .save');
  await refused('The disk is full.');

  rmSync(filler);
  await click(s, 'app-journal-entry-form .save');
  await s.waitFor(`return !!document.querySelector('[data-testid="today-saved"]')`);
  assert.deepEqual(JSON.parse(readFileSync(journalFile, 'utf8')).map((e) => e.note), ['after lunch']);

  // The data folder turns read-only: an edit is refused too, and the dialog keeps it.
  // (A read-only mount over the folder: the backend log keeps its open file.)
  execFileSync('nsenter', ['-t', pid, '-m', 'sh', '-c', 'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0"', home.appData]);
  await click(s, 'app-reflection-item');
  await s.waitFor(`return !!document.querySelector('[role="dialog"]')`);
  await click(s, '[aria-label="Edit reflection"]');
  await typeInto(s, '#edit-note', 'after a long lunch');
  await click(s, '[role="dialog"] .edit-buttons .primary');
  await waitUntil(async () => (await appAlert(s)) !== null, 10000, 'the alert');
  assert.equal((await appAlert(s)).text, 'Failed to save changes. Please try again. The disk is read-only.');
  await click(s, 'dialog.app-alert .app-alert-ok');
  assert.equal(await s.execute(`return document.querySelector('#edit-note').value`), 'after a long lunch');
  assert.deepEqual(JSON.parse(readFileSync(journalFile, 'utf8')).map((e) => e.note), ['after lunch']);
});

test('an unreadable journal of 3 MB is kept aside once, on disk, the user is told where, and saving goes on', async () => {
  const unreadable = '[{"id": "a", "mood": "happy",' + ' '.repeat(3 * 1024 * 1024);
  const { home, s } = await openJournal({ morvo_journal_entries: unreadable });
  await waitUntil(async () => (await appAlert(s)) !== null, 5000, 'the notice');
  const { title, text } = await appAlert(s);
  assert.equal(title, 'Morvo');
  const [, path] = text.match(/^Your earlier journal could not be read, so it was kept as it was in (.+)\. New reflections are saved as usual\.$/);
  assert.equal(dirname(path), home.appData);
  assert.equal(readFileSync(path, 'utf8'), unreadable);
  await click(s, 'dialog.app-alert .app-alert-ok');
  await click(s, 'app-mood-picker button[aria-label="Happy"]');
  await click(s, 'app-journal-entry-form .save');
  await s.waitFor(`return !!document.querySelector('[data-testid="today-saved"]')`);

  // The next visit finds a readable journal: nothing is copied or told again.
  await click(s, 'nav a.nav-item[href="/home"]');
  await s.execute(`location.href = '/journal'; return true;`);
  await s.waitFor(`return !!document.querySelector('app-reflection-item')`, 10000);
  await sleep(500);
  assert.equal(await appAlert(s), null);
  assert.equal(readdirSync(home.appData).filter((f) => f.startsWith('morvo_journal_unreadable_')).length, 1);
});
