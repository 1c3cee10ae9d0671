'use strict';
// People's access in Chromium: a site locked for alice and bob, each with a
// password of their own, opens for each of them over plain http from a
// host that is not a secure context and from a folder on disk; after
// nemora-cli access remove, bob's password opens nothing and alice's still
// does; a key alice's browser kept opens the site again after the key is
// changed (access remove, access rotate) without her typing, while the key
// bob's browser kept is dropped and he is asked; a page that asks names
// opens only with the right one; a missing access file is named; and a
// page of version 1 (the window's, an older output's) opens as before.

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { after, before, describe, it } = require('node:test');
const { settings, WorkFolder, StartServer, Launch, Visitor } = require('./support');
const { NemoraCrypto } = require('./sealed-site');

const HOST = 'nemora.test';
const PEOPLE = { alice: 'アリスの合言葉 2024', bob: 'bob\'s own password' };
const QUICK_KEY = ['--kdf-memory', '19', '--kdf-passes', '2'];
const TITLE = '利用者ごとの鍵 – Zugang für Jürgen';
const NEXT = '次のページ';
const MESSAGES = {
  wrong: 'パスワードが違います。もう一度入力してください。',
  wrongName: '名前かパスワードが違います。もう一度入力してください。',
  missing: 'ページを開くためのファイル (nemora-access.js) を読み込めません。',
};

const FILES = {
  'index.html': '<!DOCTYPE html>\n<html lang="ja"><head><meta charset="utf-8"><title>Top</title>\n'
    + '<link rel="stylesheet" href="css/site.css"></head><body>\n'
    + `<h1 id="title">${TITLE}</h1>\n<p id="probe">幅</p>\n<p><a id="next" href="guide/next.html">次へ</a></p>\n</body></html>\n`,
  'css/site.css': '#probe { width: 123px; }\n',
  'guide/next.html': '<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>Next</title></head><body>\n'
    + `<h1 id="title">${NEXT}</h1>\n</body></html>\n`,
};

// The people's password files and their list, under FOLDER.
function People(folder) {
  fs.mkdirSync(folder, { recursive: true });
  const list = Object.entries(PEOPLE).map(([name, password]) => {
    fs.writeFileSync(path.join(folder, `${name}.pw`), `${password}\n`);
    return `${name}\t${path.join(folder, `${name}.pw`)}\n`;
  });
  fs.writeFileSync(path.join(folder, 'people'), list.join(''));
  return { list: path.join(folder, 'people'), passwordFile: (name) => path.join(folder, `${name}.pw`) };
}

function Cli(args) {
  const result = spawnSync(settings.cli, args, { encoding: 'utf8' });
  assert.equal(result.status, 0, `nemora-cli ${args.join(' ')} failed (${result.status}): ${result.stderr}`);
  return result;
}

async function Unlock(page, password, name = null) {
  await page.waitForSelector('#nemora-password:not([disabled])');
  if (name !== null) await page.fill('#nemora-name', name);
  await page.fill('#nemora-password', password);
  await page.click('#nemora-submit');
}

async function Refused(page) {
  await page.waitForFunction(() => document.getElementById('nemora-status')?.className === 'bad');
  return page.textContent('#nemora-status');
}

// The top page, opened, with its sealed stylesheet applied.
async function AssertTop(page) {
  await page.waitForSelector('#title');
  assert.equal(await page.textContent('#title'), TITLE);
  await page.waitForFunction(() => getComputedStyle(document.getElementById('probe')).width === '123px');
}

describe('people\'s access in Chromium', () => {
  let root;
  let server;
  let browser;
  let people;

  before(async () => {
    root = WorkFolder('sites-access');
    for (const [name, text] of Object.entries(FILES)) {
      fs.mkdirSync(path.dirname(path.join(root, 'source', name)), { recursive: true });
      fs.writeFileSync(path.join(root, 'source', name), text);
    }
    people = People(path.join(root, 'people'));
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

  // The source site locked whole into root/NAME for alice and bob.
  function LockSite(name, options = []) {
    const out = path.join(root, name);
    Cli(['lock', '-r', path.join(root, 'source'), '-o', out, '--access', people.list, '--encoding', 'utf-8',
      ...QUICK_KEY, ...options]);
    return out;
  }

  for (const [where, address] of [
    ['over http without a secure context', (name, file) => Url(`/${name}/${file}`)],
    ['from a folder on disk', (name, file) => pathToFileURL(path.join(root, name, file)).href],
  ]) {
    it(`opens for each person with their own password ${where}`, async () => {
      const name = where.startsWith('over') ? 'http' : 'disk';
      LockSite(name, ['--no-remember']);
      for (const [person, password] of Object.entries(PEOPLE)) {
        const visitor = await Visitor.Create(browser);
        const page = await visitor.context.newPage();
        await page.goto(address(name, 'index.html'));
        if (name === 'http') assert.equal(await page.evaluate(() => window.isSecureContext), false);
        assert.equal(await page.isVisible('#nemora-name'), false, 'no name asked');
        await Unlock(page, password);
        await AssertTop(page);
        // The next page, in a folder below, asks no second time.
        await page.click('#next');
        await page.waitForFunction((text) => document.getElementById('title')?.textContent === text, NEXT);
        visitor.AssertNoScriptErrors();
        await visitor.Close();
      }
      const visitor = await Visitor.Create(browser);
      const page = await visitor.context.newPage();
      await page.goto(address(name, 'guide/next.html'));
      await Unlock(page, 'nobody\'s password');
      assert.equal(await Refused(page), MESSAGES.wrong);
      await visitor.Close();
    });
  }

  it('keeps each person\'s key across a change of key, and drops a removed person\'s', async () => {
    const out = LockSite('changed');
    const visitors = {};
    for (const [person, password] of Object.entries(PEOPLE)) {
      visitors[person] = await Visitor.Create(browser);
      const page = await visitors[person].context.newPage();
      await page.goto(Url('/changed/index.html'));
      await page.waitForSelector('#nemora-password:not([disabled])');
      await page.check('#nemora-remember');
      await Unlock(page, password);
      await AssertTop(page);
      visitors[person].page = page;
    }
    const Kept = (person) => visitors[person].page.evaluate(() => Object.keys(localStorage)
      .filter((name) => name.startsWith('nemora-strong:')).length);

    Cli(['access', 'remove', out, 'bob', '--current-password-file', people.passwordFile('alice')]);
    assert.deepEqual(fs.readdirSync(path.join(out, 'nemora-sealed')).filter((name) => name.startsWith('manifest')).length,
      1, 'the old key\'s manifest is gone: the page must find the new one');
    // Alice's browser opens the new key with what it kept.
    await visitors.alice.page.goto(Url('/changed/index.html'));
    await AssertTop(visitors.alice.page);
    // Bob's kept key finds no slot: dropped, and the form is shown.
    const bob = visitors.bob.page;
    await bob.goto(Url('/changed/index.html'));
    await bob.waitForSelector('#nemora-password:not([disabled])');
    assert.equal(await bob.textContent('#nemora-status'), '');
    assert.equal(await Kept('bob'), 0, 'bob\'s kept key is removed');
    await Unlock(bob, PEOPLE.bob);
    assert.equal(await Refused(bob), MESSAGES.wrong);

    Cli(['access', 'rotate', out, '--current-password-file', people.passwordFile('alice')]);
    await visitors.alice.page.goto(Url('/changed/index.html'));
    await AssertTop(visitors.alice.page);
    assert.equal(await Kept('alice'), 1);
    // A new visitor types alice's password.
    const fresh = await Visitor.Create(browser);
    const page = await fresh.context.newPage();
    await page.goto(Url('/changed/guide/next.html'));
    await Unlock(page, PEOPLE.alice);
    await page.waitForFunction((text) => document.getElementById('title')?.textContent === text, NEXT);
    for (const visitor of [fresh, visitors.alice, visitors.bob]) {
      visitor.AssertNoScriptErrors();
      await visitor.Close();
    }
  });

  it('asks the name where the access file says so, and opens only with the right one', async () => {
    LockSite('named', ['--ask-name', '--page-language', 'en']);
    const visitor = await Visitor.Create(browser);
    const page = await visitor.context.newPage();
    await page.goto(Url('/named/index.html'));
    await page.waitForSelector('#nemora-name:not([disabled])');
    assert.equal(await page.isVisible('#nemora-name'), true);
    assert.equal(await page.getAttribute('#nemora-name', 'autocomplete'), 'username');
    assert.equal(await page.textContent('label[for="nemora-name"]'), 'Name');
    await Unlock(page, PEOPLE.alice, 'bob');
    assert.equal(await Refused(page), 'Wrong name or password. Please try again.');
    await Unlock(page, PEOPLE.alice, 'alice');
    await AssertTop(page);
    visitor.AssertNoScriptErrors();
    await visitor.Close();
  });

  it('names the access file when it cannot be loaded', async () => {
    const out = LockSite('missing');
    fs.rmSync(path.join(out, 'nemora-access.js'));
    const visitor = await Visitor.Create(browser);
    const page = await visitor.context.newPage();
    await page.goto(pathToFileURL(path.join(out, 'index.html')).href);
    assert.equal(await Refused(page), MESSAGES.missing);
    assert.equal(await page.isEnabled('#nemora-password'), false);
    await visitor.Close();
  });

  // A container of version 1 for TEXT: K from the password itself, the page
  // as literals in the plain stream.
  async function VersionOne(text, password) {
    const header = Buffer.alloc(72);
    header.write('NEMORA-S', 0, 'latin1');
    header.set([1, 1, 1, 0], 8);
    header.writeUInt32LE(19456, 12);
    header.writeUInt32LE(2, 16);
    header.writeUInt32LE(1, 20);
    header.set(Array.from({ length: 40 }, (_, i) => (i * 37 + 11) & 0xff), 24);
    const Ascii = (label) => Uint8Array.from(Buffer.from(label, 'latin1'));
    const master = await NemoraCrypto.argon2id(Uint8Array.from(Buffer.from(password, 'utf8')), header.subarray(24, 40),
      19456, 2, 1);
    header.set(await NemoraCrypto.blake2b(Ascii('Nemora strong key check v1'), 8, master), 64);
    const page = Buffer.from(text, 'utf8');
    const head = Buffer.alloc(16);
    head.write('KZUT', 0, 'latin1');
    head.writeUInt32LE(page.length, 4);
    head.write('UTF-8', 8, 'latin1');
    const stream = Buffer.concat([head, page, Buffer.alloc((8 - (page.length % 8)) % 8, 0x20)]);
    const cipherKey = await NemoraCrypto.blake2b(Ascii('Nemora strong cipher key v1'), 32, master);
    return Buffer.concat([header, NemoraCrypto.xchachaSeal(cipherKey, header.subarray(40, 64), stream, header)]);
  }

  it('opens a page of version 1 as before, beside pages of version 2', async () => {
    const folder = path.join(root, 'older');
    const source = path.join(root, 'people', 'page.html');
    fs.writeFileSync(source, FILES['guide/next.html']);
    Cli(['lock', source, '-o', folder, '--access', people.list, '--encoding', 'utf-8', ...QUICK_KEY]);
    // The same page as an older run wrote it: its own container, and
    // options without an access file.
    const password = '古いページの合言葉';
    const container = await VersionOne(FILES['index.html'].replace(/<link[^>]*>/, ''), password);
    const html = fs.readFileSync(path.join(folder, 'page.html'), 'utf8')
      .replace(/(<script id="nemora-data"[^>]*>)[^<]*/, (all, open) => open + container.toString('base64'))
      .replace(/,"access":"[^"]*"/, '');
    fs.writeFileSync(path.join(folder, 'old.html'), html);

    const visitor = await Visitor.Create(browser);
    const page = await visitor.context.newPage();
    await page.goto(Url('/older/old.html'));
    await page.waitForSelector('#nemora-password:not([disabled])');
    assert.equal(await page.isVisible('#nemora-name'), false);
    await Unlock(page, PEOPLE.alice);
    assert.equal(await Refused(page), MESSAGES.wrong);
    await page.check('#nemora-remember');
    await Unlock(page, password);
    await page.waitForSelector('#title');
    assert.equal(await page.textContent('#title'), TITLE);
    // Kept as before: K itself, which opens the page again.
    await page.goto(Url('/older/old.html'));
    await page.waitForSelector('#title');
    // The page of version 2 in the same folder opens for alice.
    await page.goto(Url('/older/page.html'));
    await Unlock(page, PEOPLE.alice);
    await page.waitForFunction((text) => document.getElementById('title')?.textContent === text, NEXT);
    visitor.AssertNoScriptErrors();
    await visitor.Close();
  });
});
