'use strict';
// What a strong page keeps in the visitor's browser, in Chromium: the key
// only when the visitor ticks the box, for no longer than the author allows,
// never in a cookie or a request; one entry per access file, so runs that
// join a folder's access file share it and other folders keep their own;
// expired entries removed by any page; and two ways to forget every key (the
// #nemora-forget fragment, the lock button). Also the tab's title the author
// chose.

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const path = require('node:path');
const { after, before, describe, it } = require('node:test');
const { settings, WorkFolder, Publish, StartServer, Launch, Visitor } = require('./support');

const PASSWORD = 'correct horse battery staple';
const HOST = 'nemora.test';
const FORGOTTEN = 'この端末に記憶したパスワードの鍵をすべて消去しました。';

function Page(title) {
  return '<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>' + title + '</title></head><body>\n'
    + '<h1 id="title">' + title + '</h1>\n<p><a id="link" href="#part">下へ</a> <button id="own">押す</button></p>\n'
    + '</body></html>\n';
}

function LockStrong(folder, name, text, options = []) {
  return Publish(folder, name, text, PASSWORD, ['--strong', '--encoding', 'utf-8', ...options]);
}

// Every entry of ours in both web storages: name → parsed value.
function Kept(page) {
  return page.evaluate(() => {
    const kept = {};
    for (const kind of ['localStorage', 'sessionStorage']) {
      for (let i = 0; i < window[kind].length; i++) {
        const name = window[kind].key(i);
        if (name.startsWith('nemora-strong')) kept[`${kind} ${name}`] = JSON.parse(window[kind].getItem(name));
      }
    }
    return kept;
  });
}

describe('what the strong page keeps in the browser', () => {
  let root;
  let server;
  let browser;

  before(async () => {
    root = WorkFolder('sites-remember');
    server = await StartServer(root);
    browser = await Launch({ args: [`--host-resolver-rules=MAP ${HOST} 127.0.0.1`] });
  });

  after(async () => {
    await browser?.close();
    await server?.Close();
  });

  function Url(urlPath) {
    return server.Url(urlPath).replace('127.0.0.1', HOST);
  }

  async function Open(page, urlPath, { remember = false } = {}) {
    await page.goto(Url(urlPath));
    await page.waitForSelector('#nemora-password:not([disabled])');
    await page.fill('#nemora-password', PASSWORD);
    if (remember) await page.check('#nemora-remember');
    await page.click('#nemora-submit');
    await page.waitForSelector('#title');
  }

  it('keeps the key only when the visitor ticks the box, for the author\'s lifetime at most', async () => {
    const rows = [
      { name: 'default', options: [], box: true, store: 'localStorage', days: 7 },
      { name: 'confirm', options: ['--confirm'], box: true, store: 'localStorage', days: 7 },
      { name: 'hours', options: ['--remember-days', '0.25'], box: true, store: 'localStorage', days: 0.25 },
      { name: 'unlimited', options: ['--remember-days', 'unlimited'], box: true, store: 'localStorage', days: null },
      { name: 'session', options: ['--remember-days', 'session'], box: true, store: 'sessionStorage', days: null },
      { name: 'never', options: ['--no-remember'], box: false },
    ];
    for (const row of rows) {
      LockStrong(path.join(root, 'life', row.name), 'index.html', Page(row.name), ['--remember-name', 'members', ...row.options]);
      const visitor = await Visitor.Create(browser);
      const page = await visitor.context.newPage();
      const urlPath = `/life/${row.name}/index.html`;
      await page.goto(Url(urlPath));
      await page.waitForSelector('#nemora-password:not([disabled])');
      assert.equal(await page.isVisible('#nemora-remember'), row.box, `${row.name}: the box`);
      if (row.box) assert.equal(await page.isChecked('#nemora-remember'), false, `${row.name}: unticked at first`);

      await Open(page, urlPath);
      assert.deepEqual(await Kept(page), {}, `${row.name}: not ticked, nothing kept`);
      if (!row.box) {
        await visitor.context.close();
        continue;
      }
      await Open(page, urlPath, { remember: true });
      const kept = Object.entries(await Kept(page));
      assert.equal(kept.length, 1, `${row.name}: ticked, one entry`);
      const [name, entry] = kept[0];
      assert.ok(name.startsWith(`${row.store} nemora-strong:members:/life/${row.name}/:`), `${row.name}: ${name}`);
      assert.ok(!JSON.stringify(entry).includes(PASSWORD), 'the password itself is never stored');
      if (row.days === null) {
        assert.equal(entry.expires, null, `${row.name}: no expiry`);
      } else {
        const days = (entry.expires - Date.now()) / 86400000;
        assert.ok(days > row.days - 0.01 && days <= row.days, `${row.name}: expires in ${days} days`);
      }
      // Kept: the next visit of this tab opens without asking, and nothing
      // went to the server.
      await page.goto(Url(urlPath));
      await page.waitForSelector('#title');
      assert.equal((await visitor.context.cookies()).length, 0, `${row.name}: no cookie`);
      visitor.AssertNoScriptErrors();
      await visitor.context.close();
    }
  });

  it('keeps one key per access file: runs that join a folder share it', async () => {
    const folder = path.join(root, 'shared');
    LockStrong(folder, 'a.html', Page('一枚目'));
    const visitor = await Visitor.Create(browser);
    const page = await visitor.context.newPage();
    await Open(page, '/shared/a.html', { remember: true });
    // Another run into the same folder with the same password joins its
    // access file: the same salt and the same key, so the page it wrote
    // opens with the key kept for the first, and one entry stays.
    LockStrong(folder, 'b.html', Page('二枚目'));
    for (const [name, title] of [['a.html', '一枚目'], ['b.html', '二枚目']]) {
      await page.goto(Url(`/shared/${name}`));
      await page.waitForSelector('#title');
      assert.equal(await page.textContent('#title'), title);
    }
    assert.equal(Object.keys(await Kept(page)).length, 1, 'one entry for the folder');

    // A run with another password is refused and leaves the folder as it was.
    const refused = spawnSync(settings.cli, ['lock', path.join(root, '.pages', 'shared', 'a.html'), '-o', folder,
      '--password-stdin', '--strong', '--encoding', 'utf-8'], { input: 'another long password\n', encoding: 'utf8' });
    assert.equal(refused.status, 6, refused.stderr);
    await page.goto(Url('/shared/a.html'));
    await page.waitForSelector('#title');

    // A run into a folder of its own, with the same keyword, keeps its
    // own entry beside.
    LockStrong(path.join(root, 'own'), 'c.html', Page('三枚目'));
    await Open(page, '/own/c.html', { remember: true });
    assert.equal(Object.keys(await Kept(page)).length, 2, 'each folder keeps its key');
    visitor.AssertNoScriptErrors();
    await visitor.context.close();
  });

  it('removes expired entries of every run when any page loads', async () => {
    LockStrong(path.join(root, 'fresh'), 'index.html', Page('新しい'));
    const visitor = await Visitor.Create(browser);
    const page = await visitor.context.newPage();
    await page.goto(Url('/fresh/index.html'));
    await page.waitForSelector('#nemora-password:not([disabled])');
    await page.evaluate(() => {
      const key = btoa(String.fromCharCode(...new Uint8Array(32)));
      const entry = (expires) => JSON.stringify({ salt: 'c2FsdA==', key, expires });
      localStorage.setItem('nemora-strong:Key:/elsewhere/:c2FsdA==', entry(Date.now() - 1000));
      localStorage.setItem('nemora-strong:Key:/kept/:c2FsdA==', entry(Date.now() + 86400000));
      localStorage.setItem('nemora-strong:Key:/forever/:c2FsdA==', entry(null));
      localStorage.setItem('nemora-strong:Key:/broken/:c2FsdA==', '{not json');
      sessionStorage.setItem('nemora-strong:Key:/elsewhere/:c2FsdA==', entry(Date.now() - 1000));
      localStorage.setItem('someone-else', 'untouched');
    });
    await page.reload();
    await page.waitForSelector('#nemora-password:not([disabled])');
    assert.deepEqual(Object.keys(await Kept(page)).sort(),
      ['localStorage nemora-strong:Key:/forever/:c2FsdA==', 'localStorage nemora-strong:Key:/kept/:c2FsdA==']);
    assert.equal(await page.evaluate(() => localStorage.getItem('someone-else')), 'untouched');
    await visitor.context.close();
  });

  it('forgets every key of the origin with #nemora-forget, and with the lock button', async () => {
    LockStrong(path.join(root, 'forget'), 'index.html', Page('忘れる'));
    LockStrong(path.join(root, 'button'), 'index.html', Page('ボタン'), ['--lock-button']);
    const visitor = await Visitor.Create(browser);
    const page = await visitor.context.newPage();
    await Open(page, '/forget/index.html', { remember: true });
    await Open(page, '/button/index.html', { remember: true });
    await page.evaluate(() => localStorage.setItem('someone-else', 'untouched'));
    assert.equal(Object.keys(await Kept(page)).length, 2);
    // No button unless the author asked for one.
    await page.goto(Url('/forget/index.html'));
    await page.waitForSelector('#title');
    assert.equal(await page.locator('nemora-lock').count(), 0);

    // The fragment on a closed page: nothing kept, the form again, a line
    // that says so, and the fragment gone from the address.
    await page.goto('about:blank');
    await page.goto(Url('/forget/index.html#nemora-forget'));
    await page.waitForSelector('#nemora-password:not([disabled])');
    assert.equal(await page.textContent('#nemora-status'), FORGOTTEN);
    assert.deepEqual(await Kept(page), {});
    assert.equal(await page.evaluate(() => location.hash), '');
    assert.equal(await page.evaluate(() => localStorage.getItem('someone-else')), 'untouched');

    // The fragment typed into an opened page's address forgets too.
    await Open(page, '/forget/index.html', { remember: true });
    await page.evaluate(() => { location.hash = 'nemora-forget'; });
    await page.waitForSelector('#nemora-password:not([disabled])');
    assert.equal(await page.textContent('#nemora-status'), FORGOTTEN);
    assert.deepEqual(await Kept(page), {});
    // A link of the page's own to a fragment is left alone.
    await Open(page, '/forget/index.html', { remember: true });
    await page.click('#link');
    assert.equal(await page.isVisible('#title'), true);

    // The lock button: the last stop of the keyboard, out of the page's way.
    await Open(page, '/button/index.html', { remember: true });
    await page.focus('#own');
    await page.keyboard.press('Tab');
    const focused = await page.evaluate(() => document.activeElement.localName);
    assert.equal(focused, 'nemora-lock', 'the button follows the page\'s own controls');
    await Promise.all([page.waitForEvent('load'), page.keyboard.press('Enter')]);
    await page.waitForSelector('#nemora-password:not([disabled])');
    assert.deepEqual(await Kept(page), {});
    visitor.AssertNoScriptErrors();
    await visitor.context.close();
  });

  it('titles the tab as the author chose, and generically by default', async () => {
    const rows = [
      { name: 'given', options: ['--title', '会員向け <資料> & 予定'], title: '会員向け <資料> & 予定' },
      { name: 'generic', options: [], title: 'パスワードで保護されたページ' },
      { name: 'english', options: ['--page-language', 'en'], title: 'Password-protected page' },
    ];
    const visitor = await Visitor.Create(browser);
    const page = await visitor.context.newPage();
    for (const row of rows) {
      LockStrong(path.join(root, 'title', row.name), 'index.html', Page('秘密の題'), row.options);
      await page.goto(Url(`/title/${row.name}/index.html`));
      await page.waitForSelector('#nemora-password:not([disabled])');
      assert.equal(await page.title(), row.title, row.name);
    }
    await visitor.context.close();
  });
});
