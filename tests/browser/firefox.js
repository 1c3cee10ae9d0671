'use strict';
// Debian's Firefox ESR for the browser tests, driven by puppeteer-core over
// WebDriver BiDi: a headless browser with a fresh profile per test file, and
// visitors who each get a browser context of their own (cookies and web
// storage apart), answer dialogs and keep every script error.

const assert = require('node:assert/strict');
const puppeteer = require('puppeteer-core');
const { settings, TIMEOUT } = require('./support');

// A host name of our own that Firefox resolves to this machine: http on it
// is not a secure context, as on a real server without TLS.
const HOST = 'nemora.test';

// puppeteer turns off, for automation, two defaults a visitor's Firefox
// has: every file:// page is an origin of its own, and a window opened while
// a page loads is blocked. They are set back. The rest keeps the browser off
// the network this machine does not have.
const PREFERENCES = {
  'security.fileuri.strict_origin_policy': true,
  'dom.disable_open_during_load': true,
  'network.dns.localDomains': HOST,
  'network.captive-portal-service.enabled': false,
  'network.connectivity-service.enabled': false,
  'dom.push.connection.enabled': false,
  'browser.region.network.url': '',
  'toolkit.telemetry.enabled': false,
};

// The browser for one test file. puppeteer gives it a new empty profile in
// a temporary folder, which it removes when the browser closes.
function LaunchFirefox() {
  return puppeteer.launch({
    browser: 'firefox',
    executablePath: settings.firefox,
    headless: true,
    extraPrefsFirefox: PREFERENCES,
    timeout: 60000,
  });
}

// A visitor: a browser context of its own whose every window (popups too)
// answers dialogs (alerts accepted, confirmations from `answers`, else yes)
// and records them and its script errors.
class FirefoxVisitor {
  static async Create(browser) {
    return new FirefoxVisitor(await browser.createBrowserContext());
  }

  constructor(context) {
    this.context = context;
    this.dialogs = [];
    this.answers = [];
    this.errors = [];
    this.popups = [];
    this.watched = new Set();
    context.on('targetcreated', (target) => {
      target.page().then((page) => page && this.Watch(page, true)).catch(() => {});
    });
  }

  Watch(page, popup = false) {
    if (this.watched.has(page)) return page;
    this.watched.add(page);
    if (popup) this.popups.push(page);
    page.setDefaultTimeout(TIMEOUT);
    page.on('dialog', (dialog) => {
      this.dialogs.push({ type: dialog.type(), message: dialog.message() });
      const answer = dialog.type() === 'confirm' && this.answers.length > 0 ? this.answers.shift() : true;
      (answer ? dialog.accept() : dialog.dismiss()).catch(() => {});
    });
    page.on('pageerror', (error) => this.errors.push(`${page.url()}: ${error.message || error}`));
    return page;
  }

  async NewPage() {
    const page = await this.context.newPage();
    this.popups = this.popups.filter((p) => p !== page);
    return this.Watch(page);
  }

  // The message of the first dialog after the first `seen` ones.
  async NextDialog(seen) {
    const until = Date.now() + TIMEOUT;
    while (this.dialogs.length <= seen) {
      if (Date.now() > until) throw new Error('no dialog appeared');
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    return this.dialogs[seen].message;
  }

  // Waits until every window the pages opened (the decoder window) has closed.
  async PopupsClosed() {
    const until = Date.now() + TIMEOUT;
    while (!this.popups.every((popup) => popup.isClosed())) {
      if (Date.now() > until) throw new Error('a window the page opened stays open');
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
  }

  AssertNoScriptErrors() {
    assert.deepEqual(this.errors, [], 'script errors in the pages');
  }

  Close() {
    return this.context.close();
  }
}

// The visible text of the page's body, lines without the empty ones.
async function BodyLines(page) {
  const text = await page.evaluate(() => document.body.innerText);
  return text.split('\n').map((line) => line.trim()).filter((line) => line !== '');
}

module.exports = { HOST, LaunchFirefox, FirefoxVisitor, BodyLines };
