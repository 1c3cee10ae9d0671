'use strict';
// What the browser tests need to look inside a sealed site that nemora-cli
// lock -r wrote: the run's keys from the password (through the run's access
// file) and the published file of a site path, computed as the visitor's
// browser computes them (docs/strong-format.md, "Sealed sites" and
// "People's access").

const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');

const BUNDLE = path.join(__dirname, '..', '..', 'publish', 'web', 'strong', 'nemora-crypto.js');

function Crypto() {
  const context = vm.createContext({});
  vm.runInContext(fs.readFileSync(BUNDLE, 'utf8'), context, { filename: 'nemora-crypto.js' });
  return context.NemoraCrypto;
}

const NemoraCrypto = Crypto();

function Ascii(text) {
  return Uint8Array.from(Buffer.from(text, 'latin1'));
}

function Base32(bytes) {
  const digits = 'abcdefghijklmnopqrstuvwxyz234567';
  let text = '';
  let buffer = 0;
  let bits = 0;
  for (const byte of bytes) {
    buffer = ((buffer << 8) | byte) & 0xfff;
    bits += 8;
    while (bits >= 5) {
      bits -= 5;
      text += digits[(buffer >> bits) & 31];
    }
  }
  if (bits > 0) text += digits[(buffer << (5 - bits)) & 31];
  return text;
}

// The container of a strong page written by nemora-cli.
function Container(pageFile) {
  const html = fs.readFileSync(pageFile, 'utf8');
  const data = /<script id="nemora-data"[^>]*>([^<]*)<\/script>/.exec(html);
  return data ? Buffer.from(data[1], 'base64') : null;
}

// The access file a page's options name, as bytes.
function AccessOf(pageFile) {
  const html = fs.readFileSync(pageFile, 'utf8');
  const options = JSON.parse(/<script id="nemora-options"[^>]*>([^<]*)<\/script>/.exec(html)[1]);
  const script = fs.readFileSync(path.resolve(path.dirname(pageFile), options.access), 'latin1');
  return Buffer.from(/^nemoraAccess\("([^"]*)"\);\n$/.exec(script)[1], 'base64');
}

// The key that opens a page's container: Argon2id of the password for
// version 1; for version 2 the run's content key, unwrapped from the
// person's slot in the access file (`name` for a file that asks names).
async function MasterKey(pageFile, password, name = null) {
  const header = Container(pageFile);
  const typed = Buffer.from(name === null ? password : `${name}\0${password}`, 'utf8');
  const stretched = await NemoraCrypto.argon2id(Uint8Array.from(typed),
    header.subarray(24, 40), header.readUInt32LE(12), header.readUInt32LE(16), header.readUInt32LE(20));
  if (header[8] === 1) return stretched;
  const access = AccessOf(pageFile);
  const secret = await NemoraCrypto.blake2b(Ascii('Nemora access secret key v1'), 32, stretched);
  const person = NemoraCrypto.x25519Public(secret);
  const check = Buffer.from(await NemoraCrypto.blake2b(Ascii('Nemora access slot check v1'), 8, person));
  const keyCheck = header.subarray(64, 72);
  for (let at = 40, records = access[10]; records > 0; records--) {
    const slots = access.readUInt32LE(at + 8);
    const next = at + 16 + 112 * slots + access.readUInt32LE(at + 12);
    if (access.subarray(at, at + 8).equals(keyCheck)) {
      for (let i = 0; i < slots; i++) {
        const slot = access.subarray(at + 16 + 112 * i, at + 16 + 112 * (i + 1));
        if (!slot.subarray(0, 8).equals(check)) continue;
        const ephemeral = slot.subarray(8, 40);
        const slotKey = await NemoraCrypto.blake2b(Buffer.concat([Buffer.from(Ascii('Nemora access slot key v1')),
          ephemeral, person]), 32, NemoraCrypto.x25519(secret, ephemeral));
        return NemoraCrypto.xchachaOpen(slotKey, slot.subarray(40, 64), slot.subarray(64),
          Buffer.concat([access.subarray(24, 40), keyCheck, check]));
      }
    }
    at = next;
  }
  return null;
}

// The run's keys, from the password and a page's container.
async function SiteKeys(pageFile, password) {
  const master = await MasterKey(pageFile, password);
  const content = await NemoraCrypto.blake2b(Ascii('Nemora sealed content key v1'), 32, master);
  const name = await NemoraCrypto.blake2b(Ascii('Nemora sealed name key v1'), 32, master);
  return {
    content,
    // The published file of a sealed site path.
    async ScriptOf(sitePath) {
      const hash = await NemoraCrypto.blake2b(Uint8Array.from(Buffer.from(sitePath, 'utf8')), 16, name);
      const sealed = Base32(hash);
      return `nemora-sealed/${sealed.slice(0, 2)}/${sealed}.js`;
    },
  };
}

module.exports = { NemoraCrypto, SiteKeys, MasterKey };
