'use strict';
// Whole sites published with nemora-cli lock -r, in Chromium: a nested page
// opens over http and its relative image loads after the password; in
// either form, the key remembered on one page opens a page in another folder
// of the same site (the classic form's one decoder at the site's top, in
// the script decoder and in the applet's own classes); a script that the
// site reaches through a link to a folder outside it (as packaged libraries
// are linked into documentation) runs.

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { after, before, describe, it } = require('node:test');
const {
  settings, WorkFolder, FormOf, StartServer, Launch, Visitor, PasswordPage, SubmitPassword, FirstOf,
  Applet,
} = require('./support');

const PASSWORD = 'site wide password';

// A tiny PNG (1 x 1 pixel), so the browser has a real image to load.
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==', 'base64');

function Page(title) {
  return '<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>' + title + '</title></head><body>\n'
    + '<h1 id="title">' + title + '</h1>\n<img id="logo" src="img/logo.png" alt="logo">\n'
    + '<a id="up" href="../index.html">up</a>\n</body></html>\n';
}

// A page that needs a library the site links to from outside: without it,
// "$ is not defined".
const LIBRARY = 'window.$ = function (id) { return document.getElementById(id); };\n';
const SCRIPTED = '<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>Scripted</title>\n'
  + '<script src="_static/library.js"></script></head><body>\n'
  + '<h1 id="title">Scripted</h1>\n<p id="ran">not run</p>\n'
  + '<script>$("ran").textContent = "run";</script>\n</body></html>\n';

function MakeSite(top, shared) {
  fs.mkdirSync(path.join(top, 'guide', 'img'), { recursive: true });
  fs.mkdirSync(path.join(top, 'news'), { recursive: true });
  fs.mkdirSync(path.join(top, '_static'), { recursive: true });
  fs.mkdirSync(shared, { recursive: true });
  fs.writeFileSync(path.join(top, 'index.html'), Page('Top'));
  fs.writeFileSync(path.join(top, 'guide', 'index.html'), Page('Guide'));
  fs.writeFileSync(path.join(top, 'guide', 'img', 'logo.png'), PNG);
  fs.mkdirSync(path.join(top, 'guide', 'deep', 'img'), { recursive: true });
  fs.writeFileSync(path.join(top, 'guide', 'deep', 'page.html'), Page('Deep'));
  fs.writeFileSync(path.join(top, 'guide', 'deep', 'img', 'logo.png'), PNG);
  fs.writeFileSync(path.join(top, 'news', 'today.html'), Page('News'));
  fs.writeFileSync(path.join(top, 'scripted.html'), SCRIPTED);
  fs.writeFileSync(path.join(shared, 'library.js'), LIBRARY);
  fs.symlinkSync(path.join(shared, 'library.js'), path.join(top, '_static', 'library.js'));
}

function LockSite(site, out, options = []) {
  const result = spawnSync(settings.cli,
    ['lock', '-r', site, '-o', out, '--password-stdin', '--encoding', 'utf-8', ...options,
      ...FormOf(options)],
    { input: `${PASSWORD}\n`, encoding: 'utf8' });
  assert.equal(result.status, 0, `nemora-cli lock -r failed (${result.status}): ${result.stderr}`);
}

async function ImageLoaded(page) {
  await page.waitForFunction(() => {
    const image = document.getElementById('logo');
    return image && image.complete && image.naturalWidth === 1;
  });
}

describe('whole sites in Chromium', () => {
  let root;
  let server;
  let browser;

  before(async () => {
    root = WorkFolder('sites-whole');
    // The library lies outside the served folder too, so it reaches the
    // browser only if lock -r copied it.
    MakeSite(path.join(root, 'source'), WorkFolder('sites-shared-javascript'));
    server = await StartServer(root);
    browser = await Launch();
  });

  after(async () => {
    await browser?.close();
    await server?.Close();
  });

  it('opens a nested page whose relative image loads after the password', async () => {
    LockSite(path.join(root, 'source'), path.join(root, 'site'), ['--no-cookie']);
    const visitor = await Visitor.Create(browser);
    const { page } = await visitor.Open(server.Url('/site/guide/index.html'));
    await PasswordPage(page);
    await SubmitPassword(page, PASSWORD);
    await page.locator('#title').waitFor();
    assert.equal(await page.locator('#title').innerText(), 'Guide');
    await ImageLoaded(page);
    visitor.AssertNoScriptErrors();
    await visitor.Close();
  });

  it('runs a script that the site links to from outside it', async () => {
    LockSite(path.join(root, 'source'), path.join(root, 'outside'), ['--no-cookie']);
    const visitor = await Visitor.Create(browser);
    const { page } = await visitor.Open(server.Url('/outside/scripted.html'));
    await PasswordPage(page);
    await SubmitPassword(page, PASSWORD);
    await page.locator('#title').waitFor();
    await page.waitForFunction(() => document.getElementById('ran').textContent === 'run');
    visitor.AssertNoScriptErrors();
    await visitor.Close();
  });

  it('opens every folder of a classic site with one password, from one decoder at its top', async () => {
    LockSite(path.join(root, 'source'), path.join(root, 'classic'), ['--cookie-key', 'site']);
    const out = path.join(root, 'classic');
    for (const folder of ['guide', path.join('guide', 'deep'), 'news']) {
      for (const name of ['decoder.htm', 'decoder.jar']) {
        assert.ok(!fs.existsSync(path.join(out, folder, name)), `${folder}/${name}`);
      }
    }
    const visitor = await Visitor.Create(browser);
    // Two folders down: shown at its own address, its relative image and
    // link resolved against its own folder, not the decoder's.
    const { page: deep } = await visitor.Open(server.Url('/classic/guide/deep/page.html'));
    await PasswordPage(deep);
    await SubmitPassword(deep, PASSWORD);
    await deep.locator('#title').waitFor();
    assert.equal(await deep.locator('#title').innerText(), 'Deep');
    await ImageLoaded(deep);
    assert.equal(deep.url(), server.Url('/classic/guide/deep/page.html'));
    assert.equal(await deep.evaluate(() => document.getElementById('up').href),
      server.Url('/classic/guide/index.html'));

    // The cookie belongs to the top, where the decoder is: another folder
    // opens without the password.
    const cookies = await visitor.context.cookies();
    assert.deepEqual(cookies.map((cookie) => [cookie.name, cookie.path]), [['site', '/classic']]);
    for (const [address, title] of [['/classic/news/today.html', 'News'], ['/classic/index.html', 'Top']]) {
      const { page } = await visitor.Open(server.Url(address));
      assert.equal(await FirstOf(page, ['#title', 'input[name="Pass"]']), 0, `${address} asked again`);
      assert.equal(await page.locator('#title').innerText(), title);
    }
    visitor.AssertNoScriptErrors();
    await visitor.Close();
  });

  it('the applet opens a nested page through the top decoder, and its cookie another folder', async () => {
    const out = path.join(root, 'classic-applet');
    LockSite(path.join(root, 'source'), out, ['--cookie-key', 'site']);
    const applet = new Applet(path.join(out, 'decoder.jar'), 'oracle-classes-site');
    // What the decoder page hands the applet for the loader page at
    // `address`: its document base (the decoder page the loader names) and
    // the Source parameter (urlSource).
    function Parameters(address) {
      const loader = fs.readFileSync(path.join(root, ...address.split('/'))).toString('latin1');
      const decoder = /var urlDecoder = "([^"]*)";/.exec(loader)[1];
      return { docBase: new URL(decoder, server.Url(`/${address}`)).href,
        source: /var urlSource = "([^"]*)";/.exec(loader)[1] };
    }
    const deep = Parameters('classic-applet/guide/deep/page.html');
    const news = Parameters('classic-applet/news/today.html');
    assert.equal(deep.docBase, server.Url('/classic-applet/decoder.htm'));
    assert.equal(news.docBase, deep.docBase);
    const codeBase = server.Url('/classic-applet/');
    const now = Date.now();
    const [checked, decoded, text, cookie] = await applet.Visit(deep.docBase, deep.source, codeBase,
      'site', now, [['CheckPassword', PASSWORD], ['Decode'], ['GetSource'], ['GetCookie', null, 7]]);
    assert.deepEqual([checked, decoded], ['-1', '-1']);
    assert.equal(text, Page('Deep'));
    const stored = cookie.split(';')[0];
    assert.deepEqual(await applet.Visit(news.docBase, news.source, codeBase, 'site', now,
      [['CheckCookie', stored], ['Decode'], ['GetSource']]), ['-1', '-1', Page('News')]);
  });

  it('remembers one strong key for every folder of the site', async () => {
    LockSite(path.join(root, 'source'), path.join(root, 'strong'), ['--strong', '--cookie-key', 'site']);
    const visitor = await Visitor.Create(browser);
    const first = await visitor.context.newPage();
    await first.goto(server.Url('/strong/guide/index.html'));
    await first.waitForSelector('#nemora-password:not([disabled])');
    await first.fill('#nemora-password', PASSWORD);
    await first.check('#nemora-remember');
    await first.click('#nemora-submit');
    await first.waitForSelector('#title');
    await ImageLoaded(first);

    // Another folder of the same run, in another tab: no password asked.
    const second = await visitor.context.newPage();
    await second.goto(server.Url('/strong/news/today.html'));
    await second.waitForSelector('#title');
    assert.equal(await second.textContent('#title'), 'News');
    const kept = await second.evaluate(() => Object.keys(localStorage));
    assert.equal(kept.length, 1);
    assert.match(kept[0], /^nemora-strong:site:\/strong\/:[A-Za-z0-9+/]{22}==$/);
    visitor.AssertNoScriptErrors();
    await visitor.context.close();
  });
});
