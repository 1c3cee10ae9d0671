'use strict';
// The published pages in Debian's Firefox ESR, as a visitor meets them, over
// plain http from a host name that is not a secure context and from
// file://: the classic form's script decoder, the strong page and a sealed
// site, with UTF-8 pages in Japanese. Where Firefox differs from Chromium a
// row says so.

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { after, before, describe, it } = require('node:test');
const { ERROR_MESSAGES, WorkFolder, Publish, PublishRun, PublishSite, StartServer } = require('./support');
const { HOST, LaunchFirefox, FirefoxVisitor, BodyLines } = require('./firefox');

const PASSWORD = '開けゴマ open sesame';
const WRONG = 'not the password';
const STRONG_MESSAGES = {
  wrong: 'パスワードが違います。もう一度入力してください。',
  forgotten: 'この端末に記憶したパスワードの鍵をすべて消去しました。',
  perFile: 'ディスク上のフォルダから開いたため、このブラウザーではページごとにパスワードを尋ねます。Web サーバーから開くと、一度の入力でサイトのすべてのページが開きます。',
};
const BLOCKED_LINE = 'デコーダーのウィンドウがブラウザーに止められました。ここをクリックしてデコーダーを開いてください。';
const FILE_LINES = [
  'このページはWebサーバーから開いてください。',
  'ファイルとして直接開くと、ブラウザーの制限によりページを展開できません。',
];
// A small key derivation keeps the strong cases quick; its cost is not what
// they test.
const QUICK_KEY = ['--kdf-memory', '19', '--kdf-passes', '2'];

function Page(title, text) {
  return '<!DOCTYPE html>\n<html lang="ja"><head><meta charset="utf-8"><title>' + title + '</title></head><body>\n'
    + '<h1 id="title">' + title + '</h1>\n<p id="text">' + text + '</p>\n'
    + '<script>document.body.dataset.ran = "yes";</script>\n</body></html>\n';
}

// The strong page's form: types the password and, where the page offers
// remembering, ticks it.
async function Unlock(page, password) {
  await page.waitForSelector('#nemora-password:not([disabled])');
  if (await page.$eval('#nemora-remember', (box) => box.checkVisibility()).catch(() => false)) {
    await page.$eval('#nemora-remember', (box) => { if (!box.checked) box.click(); });
  }
  await page.locator('#nemora-password').fill(password);
  await page.click('#nemora-submit');
}

describe('the published pages in Firefox ESR', () => {
  let root;
  let server;
  let browser;

  before(async () => {
    root = WorkFolder('sites-firefox');
    server = await StartServer(root);
    browser = await LaunchFirefox();
  });

  after(async () => {
    await browser?.close();
    await server?.Close();
  });

  // Over http from HOST, or from the folder on disk.
  function Address(where, folder, name) {
    return where === 'http' ? server.Url(`/${folder}/${name}`).replace('127.0.0.1', HOST)
      : pathToFileURL(path.join(root, folder, name)).href;
  }

  describe('the classic form\'s script decoder', () => {
    // The loader opens the decoder window while it loads. Firefox blocks
    // that, as a visitor's Firefox does (the Chromium tests turn blocking
    // off): the page says so and the visitor clicks the link.
    async function OpenDecoder(visitor, page) {
      const windows = visitor.popups.length;
      await page.waitForFunction(() => document.readyState === 'complete');
      assert.deepEqual(await BodyLines(page), [BLOCKED_LINE]);
      assert.equal(visitor.popups.length, windows, 'no decoder window yet');
      await page.click('a');
    }

    async function SubmitPassword(page, password) {
      await page.waitForSelector('form[name="InputPass"] input[name="Pass"]');
      await page.locator('input[name="Pass"]').fill(password);
      await page.click('input[type="submit"]');
    }

    const cases = [
      // where, password, what the visitor's window shows
      { name: 'over http, the right password', where: 'http', password: PASSWORD, shows: 'page' },
      { name: 'over http, a wrong password', where: 'http', password: WRONG, shows: 'error' },
      // A page from disk: Firefox keeps each file an origin of its own, so
      // the decoder window could not read the data file; the loader says so
      // before any password, as in Chromium.
      { name: 'from file://', where: 'file', password: null, shows: 'file lines' },
    ];
    for (const c of cases) {
      it(`${c.name}: shows the ${c.shows}`, async () => {
        const folder = `classic-${c.where}-${c.shows.replace(' ', '-')}`;
        Publish(path.join(root, folder), 'page.html', Page('古典のページ', '日本語の本文です。'), PASSWORD,
          ['--encoding', 'utf-8', '--no-cookie', '--prompt', '合言葉を入力してください']);
        const visitor = await FirefoxVisitor.Create(browser);
        const page = await visitor.NewPage();
        await page.goto(Address(c.where, folder, 'page.html'));
        if (c.where === 'file') {
          await page.waitForFunction(() => document.readyState === 'complete');
          assert.deepEqual(await BodyLines(page), FILE_LINES);
          assert.equal(visitor.popups.length, 0, 'no decoder window');
        } else {
          assert.equal(await page.evaluate(() => window.isSecureContext), false);
          await OpenDecoder(visitor, page);
          await SubmitPassword(page, c.password);
          if (c.shows === 'error') {
            assert.equal(await visitor.NextDialog(0), ERROR_MESSAGES[4]);
            await page.waitForFunction(() => document.activeElement && document.activeElement.name === 'Pass');
            assert.equal(await page.$eval('input[name="Pass"]', (input) => input.value), '');
            assert.equal((await BodyLines(page))[0], '合言葉を入力してください');
          } else {
            await page.waitForSelector('#text');
            assert.deepEqual(await BodyLines(page), ['古典のページ', '日本語の本文です。']);
            assert.equal(await page.title(), '古典のページ');
            assert.equal(page.url(), Address(c.where, folder, 'page.html'));
            await visitor.PopupsClosed();
            assert.deepEqual(visitor.dialogs, []);
          }
        }
        visitor.AssertNoScriptErrors();
        await visitor.Close();
      });
    }

    it('over http, a remembered password opens the second visit without asking', async () => {
      Publish(path.join(root, 'classic-cookie'), 'page.html', Page('記憶', '覚えたページ'), PASSWORD,
        ['--encoding', 'utf-8', '--cookie-key', 'members', '--cookie-days', '7']);
      const visitor = await FirefoxVisitor.Create(browser);
      const first = await visitor.NewPage();
      await first.goto(Address('http', 'classic-cookie', 'page.html'));
      await OpenDecoder(visitor, first);
      await SubmitPassword(first, PASSWORD);
      await first.waitForSelector('#text');

      const second = await visitor.NewPage();
      await second.goto(Address('http', 'classic-cookie', 'page.html'));
      await OpenDecoder(visitor, second);
      await second.waitForSelector('#text, input[name="Pass"]');
      assert.deepEqual(await BodyLines(second), ['記憶', '覚えたページ'], 'decoded without the password page');
      visitor.AssertNoScriptErrors();
      await visitor.Close();
    });

    // Firefox, unlike Chromium, keeps cookies for pages opened from disk,
    // and shares them between the files; what keeps the classic form from
    // working there is that each file is an origin of its own, which no
    // data file may be read from.
    it('from file://: cookies are kept, but the data file cannot be read', async () => {
      Publish(path.join(root, 'classic-disk'), 'page.html', Page('ディスク', '読めない'), PASSWORD,
        ['--encoding', 'utf-8', '--no-cookie']);
      const visitor = await FirefoxVisitor.Create(browser);
      const page = await visitor.NewPage();
      await page.goto(Address('file', 'classic-disk', 'page.html'));
      const seen = await page.evaluate(async () => {
        document.cookie = 'probe=1';
        let read;
        try {
          read = (await fetch('page.zvk')).status;
        } catch (e) {
          read = e.name;
        }
        return { origin: location.origin, cookie: document.cookie, read };
      });
      assert.deepEqual(seen, { origin: 'null', cookie: 'probe=1', read: 'TypeError' });
      const decoder = await visitor.NewPage();
      await decoder.goto(Address('file', 'classic-disk', 'decoder.htm'));
      assert.equal(await decoder.evaluate(() => document.cookie), 'probe=1');
      await visitor.Close();
    });
  });

  describe('the strong page', () => {
    async function WrongSaid(page) {
      await page.waitForSelector('#nemora-status.bad');
      return page.$eval('#nemora-status', (status) => status.textContent);
    }

    const cases = [
      { where: 'http', otherPageAsks: false },
      // Firefox keeps the web storage of each file apart (Chromium shares
      // one for all of file://): the key remembered on one page opens that
      // page again, but not another page of the same run and folder.
      { where: 'file', otherPageAsks: true },
    ];
    for (const c of cases) {
      it(`${c.where === 'http' ? 'over http' : 'from file://'}: a wrong password, the right one, a reload, `
        + `another page ${c.otherPageAsks ? 'asks again' : 'opens'}`, async () => {
        const folder = `strong-${c.where}`;
        // One run, so both pages share the key.
        PublishRun(path.join(root, folder), {
          'index.html': Page('強い鍵のページ', '日本語の本文です。'),
          'other.html': Page('別のページ', '同じ鍵で開きます。'),
        }, PASSWORD, ['--strong', '--encoding', 'utf-8', ...QUICK_KEY]);

        const visitor = await FirefoxVisitor.Create(browser);
        const page = await visitor.NewPage();
        await page.goto(Address(c.where, folder, 'index.html'));
        if (c.where === 'http') assert.equal(await page.evaluate(() => window.isSecureContext), false);
        await Unlock(page, WRONG);
        assert.equal(await WrongSaid(page), STRONG_MESSAGES.wrong);
        await Unlock(page, PASSWORD);
        await page.waitForSelector('#text');
        assert.deepEqual(await BodyLines(page), ['強い鍵のページ', '日本語の本文です。']);
        assert.equal(await page.evaluate(() => document.body.dataset.ran), 'yes', 'the page\'s scripts run');

        // Remembered (for the default seven days): a reload opens without asking.
        await page.reload();
        await page.waitForSelector('#text, #nemora-password:not([disabled])');
        assert.deepEqual(await BodyLines(page), ['強い鍵のページ', '日本語の本文です。']);

        const other = await visitor.NewPage();
        await other.goto(Address(c.where, folder, 'other.html'));
        await other.waitForSelector('#text, #nemora-password:not([disabled])');
        assert.equal(await other.$('#nemora-password') !== null, c.otherPageAsks);
        if (c.otherPageAsks) {
          await Unlock(other, PASSWORD);
          await other.waitForSelector('#text');
        }
        assert.deepEqual(await BodyLines(other), ['別のページ', '同じ鍵で開きます。']);

        // #nemora-forget: the form again with a line that says so, and
        // nothing left for the next reload (from file://, what this page
        // kept: its storage is its own).
        await page.goto('about:blank');
        await page.goto(Address(c.where, folder, 'index.html') + '#nemora-forget');
        await page.waitForSelector('#nemora-password:not([disabled])');
        assert.equal(await page.$eval('#nemora-status', (status) => status.textContent), STRONG_MESSAGES.forgotten);
        assert.equal(await page.evaluate(() => location.hash), '');
        await page.reload();
        await page.waitForSelector('#nemora-password:not([disabled])');
        visitor.AssertNoScriptErrors();
        await visitor.Close();
      });
    }
  });

  describe('a sealed site', () => {
    const FILES = {
      'index.html': '<!DOCTYPE html>\n<html lang="ja"><head><meta charset="utf-8"><title>表紙</title>\n'
        + '<link rel="stylesheet" href="css/site.css"></head><body>\n<h1 id="title">封じられたサイトの表紙</h1>\n'
        + '<img id="picture" src="img/picture.svg" alt="">\n<p><a id="next" href="guide/次.html">次のページ</a></p>\n'
        + '</body></html>\n',
      'guide/次.html': '<!DOCTYPE html>\n<html lang="ja"><head><meta charset="utf-8"><title>次</title>\n'
        + '<link rel="stylesheet" href="../css/site.css"></head><body>\n<h1 id="title">二枚目のページです</h1>\n'
        + '<img id="picture" src="../img/picture.svg" alt="">\n</body></html>\n',
      'css/site.css': 'h1 { color: rgb(12, 34, 56); }\n',
      'img/picture.svg': '<svg xmlns="http://www.w3.org/2000/svg" width="7" height="5"><rect width="7" height="5"/></svg>\n',
    };

    function LockSite(out, options) {
      const site = path.join(root, '.site');
      for (const [name, text] of Object.entries(FILES)) {
        fs.mkdirSync(path.dirname(path.join(site, name)), { recursive: true });
        fs.writeFileSync(path.join(site, name), text);
      }
      PublishSite(site, path.join(root, out), PASSWORD, ['--encoding', 'utf-8', ...QUICK_KEY, ...options]);
    }

    async function Shown(page, title) {
      await page.waitForFunction((text) => document.getElementById('title')?.textContent === text
        && document.getElementById('picture').complete, {}, title);
      return page.evaluate(() => ({
        width: document.getElementById('picture').naturalWidth,
        color: getComputedStyle(document.getElementById('title')).color,
      }));
    }

    const cases = [
      // The site's key lives in the tab's session storage, which carries it
      // to the next page.
      { where: 'http', remember: false, nextAsks: false },
      // Firefox keeps the session storage of each file apart (Chromium
      // shares one for all of file://): the next page asks again.
      { where: 'file', remember: false, nextAsks: true },
      // Nor does remembering help there: web storage is kept per file too.
      { where: 'file', remember: true, nextAsks: true },
    ];
    for (const c of cases) {
      it(`${c.where === 'http' ? 'over http' : 'from file://'}${c.remember ? ', remembering' : ''}: the page, its `
        + `sealed files, and the next page ${c.nextAsks ? 'after the password again' : 'without it'}`, async () => {
        const out = `sealed-${c.where}${c.remember ? '-remember' : ''}`;
        LockSite(out, c.remember ? [] : ['--no-remember']);
        const visitor = await FirefoxVisitor.Create(browser);
        const page = await visitor.NewPage();
        await page.goto(Address(c.where, out, 'index.html'));
        await page.waitForSelector('#nemora-password:not([disabled])');
        // Where every page asks, the form says why.
        assert.equal(await page.$eval('#nemora-status', (status) => status.textContent),
          c.nextAsks ? STRONG_MESSAGES.perFile : '');
        await Unlock(page, PASSWORD);
        assert.deepEqual(await Shown(page, '封じられたサイトの表紙'), { width: 7, color: 'rgb(12, 34, 56)' });

        await page.click('#next');
        await page.waitForSelector('#title, #nemora-password:not([disabled])');
        assert.equal(await page.$('#nemora-password') !== null, c.nextAsks, 'asked for the password again');
        if (c.nextAsks) await Unlock(page, PASSWORD);
        assert.deepEqual(await Shown(page, '二枚目のページです'), { width: 7, color: 'rgb(12, 34, 56)' });
        visitor.AssertNoScriptErrors();
        await visitor.Close();
      });
    }
  });
});
