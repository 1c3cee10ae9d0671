'use strict';
// The strong script's reading of an access file (docs/strong-format.md,
// "People's access"), on files the real nemora-cli writes: each person's
// password opens the page through their own slot, with one Argon2id per
// attempt; a wrong password, an unknown slot and a wrong name say so; every
// damage to the file's structure, to the parameters it shares with the
// container, or to a slot's tag says the page is damaged; a missing file
// says which; and a key kept in web storage (W, not the content key) opens
// the page without Argon2id, or is dropped when it finds no slot. The
// script runs in a context of its own with the bundle and a stand-in for
// the page that loads script elements from the output folder.

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const vm = require('node:vm');
const { after, before, describe, it } = require('node:test');
const { STRONG, BUNDLE, LoadBundle } = require('./support');

const CLI = process.env.NEMORA_CLI;
const SCRIPT = fs.readFileSync(path.join(STRONG, 'strong-ui.js'), 'utf8');
const BUNDLE_TEXT = fs.readFileSync(BUNDLE, 'utf8');
const ORIGIN = 'http://nemora.test';
const PAGE_TEXT = '<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>t</title></head>'
  + '<body><h1>利用者ごとの鍵 – Zugang für Jürgen</h1></body></html>\n';
const PEOPLE = { alice: 'alice は正しい', bob: 'bob\'s own password' };
const MESSAGES = {
  damaged: 'This page cannot be opened because its data is damaged.',
  wrong: 'Wrong password. Please try again.',
  wrongName: 'Wrong name or password. Please try again.',
  emptyName: 'Please enter your name.',
  missing: 'The file that opens this page (nemora-access.js) could not be loaded.',
};

function Ascii(text) {
  return Uint8Array.from(Buffer.from(text, 'latin1'));
}

// Locks PAGE_TEXT as FOLDER/page.html for alice and bob, with the least
// key derivation the format allows.
function Lock(folder, options = []) {
  const work = `${folder}.in`;
  fs.mkdirSync(work, { recursive: true });
  const list = Object.entries(PEOPLE).map(([name, password]) => {
    fs.writeFileSync(path.join(work, name), `${password}\n`);
    return `${name}\t${path.join(work, name)}\n`;
  }).join('');
  fs.writeFileSync(path.join(work, 'people'), list);
  fs.writeFileSync(path.join(work, 'page.html'), PAGE_TEXT);
  const result = spawnSync(CLI, ['lock', path.join(work, 'page.html'), '-o', folder, '--access',
    path.join(work, 'people'), '--kdf-memory', '19', '--kdf-passes', '2', '--encoding', 'utf-8', '-q', ...options],
  { encoding: 'utf8' });
  assert.equal(result.status, 0, `nemora-cli lock failed: ${result.stderr}${result.stdout}`);
  return folder;
}

function ReadAccess(folder) {
  const text = fs.readFileSync(path.join(folder, 'nemora-access.js'), 'latin1');
  const match = /^nemoraAccess\("([A-Za-z0-9+/=]*)"\);\n$/.exec(text);
  assert.ok(match, 'the access file is one nemoraAccess call');
  return Buffer.from(match[1], 'base64');
}

function WriteAccess(folder, bytes) {
  fs.writeFileSync(path.join(folder, 'nemora-access.js'), `nemoraAccess("${Buffer.from(bytes).toString('base64')}");\n`);
}

function Container(folder) {
  const html = fs.readFileSync(path.join(folder, 'page.html'), 'utf8');
  return Buffer.from(/<script id="nemora-data"[^>]*>([^<]*)<\/script>/.exec(html)[1], 'base64');
}

// A person's W and the index of their slot in the first record, computed
// here from the format, not by the page's script.
async function SlotOf(crypto, folder, name, password, asksName = false) {
  const access = ReadAccess(folder);
  const typed = Buffer.from(asksName ? `${name}\0${password}` : password, 'utf8');
  const wrapping = await crypto.argon2id(Uint8Array.from(typed), access.subarray(24, 40),
    access.readUInt32LE(12), access.readUInt32LE(16), access.readUInt32LE(20));
  const secret = await crypto.blake2b(Ascii('Nemora access secret key v1'), 32, wrapping);
  const check = Buffer.from(await crypto.blake2b(Ascii('Nemora access slot check v1'), 8,
    crypto.x25519Public(secret)));
  const slots = access.readUInt32LE(48);
  for (let i = 0; i < slots; i++) {
    if (access.subarray(56 + 112 * i, 64 + 112 * i).equals(check)) return { wrapping, index: i, slots };
  }
  throw new Error(`no slot for ${name}`);
}

// A stand-in for the published page at FOLDER/page.html, served from
// ORIGIN: its elements, web storage in a Map, and script elements that run
// the file under FOLDER they name (or fail when there is none).
function NewPage(folder, stored = new Map()) {
  const elements = {};
  const listeners = {};
  const Element = (id) => {
    elements[id] ??= {
      id, textContent: '', className: '', hidden: true, disabled: true, readOnly: false, value: '', checked: false,
      type: 'password', focus() {}, select() {}, setAttribute() {},
      addEventListener(type, listener) { listeners[`${id} ${type}`] = listener; },
    };
    return elements[id];
  };
  const html = fs.readFileSync(path.join(folder, 'page.html'), 'utf8');
  Element('nemora-data').textContent = /<script id="nemora-data"[^>]*>([^<]*)<\/script>/.exec(html)[1];
  Element('nemora-options').textContent = /<script id="nemora-options"[^>]*>([^<]*)<\/script>/.exec(html)[1];
  const written = [];
  const storage = {
    get length() { return stored.size; },
    key: (i) => Array.from(stored.keys())[i] ?? null,
    getItem: (name) => stored.get(name) ?? null,
    setItem: (name, value) => stored.set(name, String(value)),
    removeItem: (name) => stored.delete(name),
  };
  let context = null;
  const head = {
    appendChild(script) {
      setTimeout(() => {
        const url = new URL(script.src);
        const file = path.join(folder, decodeURIComponent(url.pathname));
        if (url.origin !== ORIGIN || !fs.existsSync(file)) {
          script.onerror();
          return;
        }
        vm.runInContext(fs.readFileSync(file, 'utf8'), context, { filename: url.pathname });
        script.onload();
      }, 0);
    },
  };
  context = vm.createContext({
    TextDecoder, TextEncoder, URL, atob, btoa, setTimeout, requestAnimationFrame: setTimeout,
    addEventListener() {},
    location: { href: `${ORIGIN}/page.html`, pathname: '/page.html', search: '', hash: '', protocol: 'http:' },
    localStorage: storage,
    sessionStorage: { length: 0, key: () => null, getItem: () => null, setItem() {}, removeItem() {} },
    history: { replaceState() {} },
    document: {
      readyState: 'complete',
      head,
      documentElement: { getAttribute: () => 'en' },
      getElementById: Element,
      createElement: () => ({ remove() {} }),
      open() {},
      write(text) { written.push(text); },
      close() {},
    },
  });
  vm.runInContext('var self = globalThis, window = globalThis;', context);
  vm.runInContext(BUNDLE_TEXT, context, { filename: 'nemora-crypto.js' });
  // Counts the derivations the page runs.
  vm.runInContext(`(function () {
    var crypto = self.NemoraCrypto;
    globalThis.derivations = 0;
    self.NemoraCrypto = Object.assign({}, crypto, {
      argon2id: function () { derivations++; return crypto.argon2id.apply(crypto, arguments); },
    });
  })();`, context);
  vm.runInContext(SCRIPT, context, { filename: 'strong-ui.js' });
  const status = Element('nemora-status');

  // Waits until the page shows its text, a message or its form.
  async function Settled(form = false) {
    for (let i = 0; i < 2000; i++) {
      if (written.length > 0) return { outcome: 'open', text: written.join('') };
      // Before a message: a form ready for another try may still say why.
      if (form && !Element('nemora-password').disabled && !Element('nemora-submit').disabled) return { outcome: 'form' };
      if (status.className === 'bad') {
        const outcome = Object.keys(MESSAGES).find((key) => MESSAGES[key] === status.textContent) ?? status.textContent;
        return { outcome };
      }
      await new Promise((resolve) => setTimeout(resolve, 5));
    }
    return { outcome: 'nothing' };
  }

  return {
    context,
    stored,
    Element,
    Settled,
    // Types and submits once the form is ready; the outcome.
    async Submit(password, { name = null, remember = false } = {}) {
      const ready = await Settled(true);
      if (ready.outcome !== 'form') return ready;
      if (name !== null) Element('nemora-name').value = name;
      Element('nemora-password').value = password;
      Element('nemora-remember').checked = remember;
      status.className = '';
      status.textContent = '';
      listeners['nemora-form submit']({ preventDefault() {} });
      return Settled();
    },
    Derivations: () => context.derivations,
  };
}

describe('the strong script and the access file', { skip: CLI ? false : 'NEMORA_CLI is not set' }, () => {
  let root;
  let crypto;

  before(() => {
    root = fs.mkdtempSync(path.join(os.tmpdir(), 'nemora-access-'));
    crypto = LoadBundle().NemoraCrypto;
  });

  after(() => {
    fs.rmSync(root, { recursive: true, force: true });
  });

  it('opens for each person with one derivation, and refuses a wrong password', async () => {
    const folder = Lock(path.join(root, 'two'));
    assert.equal(Container(folder)[8], 2, 'a container of version 2');
    for (const [name, password] of Object.entries(PEOPLE)) {
      const page = NewPage(folder);
      const got = await page.Submit(password);
      assert.equal(got.outcome, 'open', name);
      assert.equal(got.text, PAGE_TEXT, name);
      assert.equal(page.Derivations(), 1, `${name}: one Argon2id`);
      assert.equal(page.Element('nemora-name-row').hidden, true, 'no name asked');
    }
    const page = NewPage(folder);
    assert.equal((await page.Submit('not anybody\'s')).outcome, 'wrong');
    // The form is still there for another try.
    assert.equal((await page.Submit(PEOPLE.bob)).outcome, 'open');
    assert.equal(page.Derivations(), 2);
  });

  it('with --ask-name, asks the name and opens only with the right one', async () => {
    const folder = Lock(path.join(root, 'named'), ['--ask-name']);
    const rows = [
      { name: 'alice', password: PEOPLE.alice, outcome: 'open' },
      { name: 'bob', password: PEOPLE.bob, outcome: 'open' },
      { name: 'bob', password: PEOPLE.alice, outcome: 'wrongName' },
      { name: 'Alice', password: PEOPLE.alice, outcome: 'wrongName' },
      { name: '', password: PEOPLE.alice, outcome: 'emptyName' },
    ];
    for (const row of rows) {
      const page = NewPage(folder);
      const got = await page.Submit(row.password, { name: row.name });
      assert.equal(page.Element('nemora-name-row').hidden, false, 'the name is asked');
      assert.equal(got.outcome, row.outcome, `${row.name} / ${row.password}`);
      if (got.outcome === 'open') assert.equal(got.text, PAGE_TEXT);
    }
  });

  it('says which file is missing, and that a file that hands nothing over is damaged', async () => {
    const folder = Lock(path.join(root, 'missing'));
    fs.writeFileSync(path.join(folder, 'nemora-access.js'), 'var nothing = 1;\n');
    assert.equal((await NewPage(folder).Settled(true)).outcome, 'damaged');
    fs.rmSync(path.join(folder, 'nemora-access.js'));
    assert.equal((await NewPage(folder).Settled(true)).outcome, 'missing');
  });

  it('refuses a damaged access file, and a slot that is nobody\'s is a wrong password', async () => {
    const folder = Lock(path.join(root, 'damaged'));
    const original = ReadAccess(folder);
    const alice = await SlotOf(crypto, folder, 'alice', PEOPLE.alice);
    const slotAt = 56 + 112 * alice.index;
    const directoryAt = 56 + 112 * alice.slots;
    const Changed = (at, value) => {
      const bytes = Buffer.from(original);
      bytes[at] = value(bytes[at]);
      return bytes;
    };
    const rows = [
      { name: 'as it was written', bytes: original, outcome: 'open' },
      { name: 'another magic', bytes: Changed(7, () => 0x42), outcome: 'damaged' },
      { name: 'version 2', bytes: Changed(8, () => 2), outcome: 'damaged' },
      { name: 'an unknown flag', bytes: Changed(9, () => 2), outcome: 'damaged' },
      { name: 'no record', bytes: Changed(10, () => 0), outcome: 'damaged' },
      { name: 'five records', bytes: Changed(10, () => 5), outcome: 'damaged' },
      { name: 'two records, one there', bytes: Changed(10, () => 2), outcome: 'damaged' },
      { name: 'a reserved byte', bytes: Changed(11, () => 1), outcome: 'damaged' },
      { name: 'another memory', bytes: Changed(13, (b) => b + 1), outcome: 'damaged' },
      { name: 'another pass count', bytes: Changed(16, (b) => b + 1), outcome: 'damaged' },
      { name: 'two lanes', bytes: Changed(20, () => 2), outcome: 'damaged' },
      { name: 'another salt', bytes: Changed(30, (b) => b ^ 1), outcome: 'damaged' },
      { name: 'no record for the container', bytes: Changed(41, (b) => b ^ 1), outcome: 'damaged' },
      { name: 'no slots', bytes: Changed(48, () => 0), outcome: 'damaged' },
      { name: 'a slot more than there is', bytes: Changed(48, (b) => b + 1), outcome: 'damaged' },
      { name: 'a directory too small', bytes: Changed(52, () => 43), outcome: 'damaged' },
      { name: 'a longer directory', bytes: Changed(52, (b) => b + 1), outcome: 'damaged' },
      { name: 'a byte after the end', bytes: Buffer.concat([original, Buffer.from([0])]), outcome: 'damaged' },
      { name: 'a byte short', bytes: original.subarray(0, original.length - 1), outcome: 'damaged' },
      { name: 'shorter than its header', bytes: original.subarray(0, 39), outcome: 'damaged' },
      { name: 'the slot\'s tag', bytes: Changed(slotAt + 111, (b) => b ^ 0x80), outcome: 'damaged' },
      { name: 'the slot\'s wrapped key', bytes: Changed(slotAt + 64, (b) => b ^ 1), outcome: 'damaged' },
      { name: 'the slot\'s nonce', bytes: Changed(slotAt + 40, (b) => b ^ 1), outcome: 'damaged' },
      { name: 'the slot\'s one-time key', bytes: Changed(slotAt + 8, (b) => b ^ 1), outcome: 'damaged' },
      { name: 'the directory, which the page never reads', bytes: Changed(directoryAt, (b) => b ^ 1), outcome: 'open' },
      { name: 'the slot\'s check', bytes: Changed(slotAt, (b) => b ^ 1), outcome: 'wrong' },
    ];
    for (const row of rows) {
      WriteAccess(folder, row.bytes);
      const page = NewPage(folder);
      const got = await page.Submit(PEOPLE.alice);
      assert.equal(got.outcome, row.outcome, row.name);
      if (got.outcome === 'open') assert.equal(got.text, PAGE_TEXT, row.name);
    }
  });

  it('keeps W, opens with it without a derivation, and drops it when it finds no slot', async () => {
    const folder = Lock(path.join(root, 'kept'));
    const stored = new Map();
    const first = NewPage(folder, stored);
    assert.equal((await first.Submit(PEOPLE.alice, { remember: true })).outcome, 'open');
    assert.equal(stored.size, 1);
    const [name, value] = Array.from(stored)[0];
    const alice = await SlotOf(crypto, folder, 'alice', PEOPLE.alice);
    const salt = ReadAccess(folder).subarray(24, 40).toString('base64');
    assert.equal(name, `nemora-strong:Key:/:${salt}`);
    assert.equal(JSON.parse(value).key, Buffer.from(alice.wrapping).toString('base64'), 'what is kept is W');

    const again = NewPage(folder, stored);
    const got = await again.Settled(true);
    assert.equal(got.outcome, 'open');
    assert.equal(got.text, PAGE_TEXT);
    assert.equal(again.Derivations(), 0, 'no Argon2id for a kept key');

    // Alice's slot gone (its check made nobody's): the kept W is dropped
    // and the form shown, with nothing said against the visitor.
    const access = ReadAccess(folder);
    access[56 + 112 * alice.index] ^= 1;
    WriteAccess(folder, access);
    const refused = NewPage(folder, stored);
    assert.equal((await refused.Settled(true)).outcome, 'form');
    assert.equal(refused.Element('nemora-status').textContent, '');
    assert.equal(stored.size, 0, 'the kept W is removed');
  });
});
