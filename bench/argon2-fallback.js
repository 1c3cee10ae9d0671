'use strict';
// Argon2id in headless Chromium at the strong form's defaults (64 MiB,
// 3 passes, 1 lane): hash-wasm's WebAssembly, and the plain-script
// fallback a page gets under a Content-Security-Policy without
// 'wasm-unsafe-eval'. Both must give the same key, or the run stops.
//
//   node bench/argon2-fallback.js --chromium PATH --playwright DIR [--runs N]

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { StartServer } = require('../tests/browser/server');

function Option(name, fallback) {
  const at = process.argv.indexOf(`--${name}`);
  if (at < 0 && fallback === undefined) throw new Error(`argon2-fallback.js: --${name} is missing`);
  return at < 0 ? fallback : process.argv[at + 1];
}

const RUNS = Number(Option('runs', '3'));
const POLICIES = {
  WebAssembly: "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'",
  'plain script': "default-src 'self'; script-src 'self'",
};

async function Main() {
  const { chromium } = require(path.join(Option('playwright'), 'playwright-core'));
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'argon2-fallback-'));
  fs.copyFileSync(path.join(__dirname, '..', 'publish', 'web', 'strong', 'nemora-crypto.js'),
    path.join(work, 'nemora-crypto.js'));
  fs.writeFileSync(path.join(work, 'index.html'),
    '<!DOCTYPE html><meta charset="utf-8"><script src="nemora-crypto.js"></script>\n');
  const browser = await chromium.launch({ executablePath: Option('chromium'), args: ['--no-sandbox'] });
  const keys = new Set();
  console.log(`| derivation | median of ${RUNS} (s) | runs (s) |`);
  console.log('|---|---|---|');
  for (const [name, policy] of Object.entries(POLICIES)) {
    const server = await StartServer(work, { headers: { 'Content-Security-Policy': policy } });
    const page = await browser.newPage();
    await page.goto(server.Url('/index.html'));
    const times = [];
    for (let run = 0; run < RUNS; run++) {
      const { seconds, key } = await page.evaluate(async () => {
        const password = new TextEncoder().encode('benchmark password');
        const salt = new TextEncoder().encode('sixteen byte salt');
        const start = performance.now();
        const key = await NemoraCrypto.argon2id(password, salt, 65536, 3, 1);
        return { seconds: (performance.now() - start) / 1000, key: Array.from(key).join(',') };
      }, undefined, { timeout: 0 });
      times.push(seconds);
      keys.add(key);
    }
    times.sort((a, b) => a - b);
    console.log(`| ${name} | ${times[Math.floor(times.length / 2)].toFixed(2)} | ${times.map((t) => t.toFixed(2)).join(', ')} |`);
    await page.close();
    await server.Close();
  }
  await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
  if (keys.size !== 1) throw new Error('argon2-fallback.js: the two derivations gave different keys');
}

Main().catch((error) => {
  console.error(error.message);
  process.exit(1);
});
