'use strict';
// A strong page whose data element was edited, read by nemora-cli unlock and
// by the page's own script in Chromium: both read the base64 as browsers do
// (ASCII whitespace skipped, padding optional), so a page one opens the
// other opens, and a page one finds damaged the other finds damaged, never
// a wrong password.

const assert = require('node:assert/strict');
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { after, before, describe, it } = require('node:test');
const { settings, WorkFolder, Publish, Launch, Visitor } = require('./support');

const PASSWORD = '壊れたページの鍵';
const DAMAGED = 'データが壊れているため、このページを開けません。';
const QUICK_KEY = ['--kdf-memory', '19', '--kdf-passes', '2'];

// Each edit takes the element's base64 and gives the text to put there.
const EDITS = [
  { name: 'untouched', edit: (b) => b, opens: true },
  { name: 'a non-base64 byte at the start', edit: (b) => ';' + b, opens: false },
  { name: 'one in the middle', edit: (b) => b.slice(0, 200) + '?' + b.slice(200), opens: false },
  { name: 'one at the end', edit: (b) => b.replace(/=*$/, (padding) => '-' + padding), opens: false },
  { name: 'a space', edit: (b) => b.slice(0, 100) + ' ' + b.slice(100), opens: true },
  { name: 'line breaks every 76 characters', edit: (b) => b.replace(/.{76}/g, '$&\r\n'), opens: true },
  { name: 'a tab and a form feed', edit: (b) => '\t' + b.slice(0, 50) + '\f' + b.slice(50), opens: true },
  { name: 'a no-break space, which is no ASCII whitespace', edit: (b) => b.slice(0, 60) + '\u00a0' + b.slice(60), opens: false },
  { name: 'the padding removed', edit: (b) => b.replace(/=+$/, ''), opens: true },
  { name: 'the padding doubled', edit: (b) => b + b.match(/=+$/)[0], opens: false },
  { name: 'the element emptied', edit: () => '', opens: false },
];

// A page whose base64 ends in padding, so the padding rows mean something.
function PublishPadded(folder) {
  for (let extra = 0; extra < 3; extra++) {
    const text = '<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>本文</title></head><body>\n'
      + '<h1 id="title">壊れていないページ</h1>' + 'x'.repeat(extra) + '\n</body></html>\n';
    Publish(folder, 'index.html', text, PASSWORD, ['--strong', '--encoding', 'utf-8', ...QUICK_KEY]);
    const html = fs.readFileSync(path.join(folder, 'index.html'), 'utf8');
    if (/=<\/script>/.test(html)) return html;
  }
  throw new Error('no padded container came out');
}

describe('a strong page with an edited data element', () => {
  let root;
  let browser;

  before(async () => {
    root = WorkFolder('sites-damaged');
    browser = await Launch();
  });

  after(async () => {
    await browser?.close();
  });

  it('is opened or found damaged alike by unlock and by the browser', async () => {
    const html = PublishPadded(path.join(root, 'original'));
    const element = /(<script id="nemora-data" type="application\/octet-stream">)([^<]*)(<\/script>)/;
    const base64 = html.match(element)[2];
    const visitor = await Visitor.Create(browser);
    const page = await visitor.context.newPage();
    for (const row of EDITS) {
      // Beside the original, whose folder holds the run's access file.
      const file = path.join(root, 'original', `${EDITS.indexOf(row)}.html`);
      fs.writeFileSync(file, html.replace(element, (all, open, text, close) => open + row.edit(base64) + close));

      const unlock = spawnSync(settings.cli, ['unlock', file, '--password-stdin'],
        { input: `${PASSWORD}\n`, encoding: 'utf8' });
      assert.equal(unlock.status, row.opens ? 0 : 7, `${row.name}: unlock said ${unlock.stderr}`);
      if (row.opens) assert.match(unlock.stdout, /壊れていないページ/, row.name);

      await page.goto(pathToFileURL(file).href);
      if (row.opens) {
        await page.waitForSelector('#nemora-password:not([disabled])');
        await page.fill('#nemora-password', PASSWORD);
        await page.click('#nemora-submit');
        await page.waitForSelector('#title');
      } else {
        await page.waitForSelector('#nemora-status.bad');
        assert.equal(await page.textContent('#nemora-status'), DAMAGED, row.name);
      }
    }
    visitor.AssertNoScriptErrors();
    await visitor.context.close();
  });
});
