'use strict';
// People's access (bench/access.sh sets this up and runs it). On a whole
// site: the first sealed lock with an access list, and then on its output
// `access list` (one derivation and the reading of the access file, the
// yardstick for `add`), `access add`, `access rotate` and `access remove`.
// In headless Chromium: one page published for one person beside the same
// page published for 1,000, each opened with a typed password. Every
// command must exit 0 and each output must open to its source: the first
// failure stops the run with no figure.
//
//   node bench/access.js --cli PATH --site DIR --page FILE --chromium PATH
//     --playwright DIR --work DIR [--runs N]

const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { Options: BenchOptions, Stopper } = require('./bench-options');
const { Browser, Median } = require('./strong-browser');

const Stop = Stopper('access.js');
const Options = () => BenchOptions('access.js', ['cli', 'site', 'page', 'chromium', 'playwright', 'work']);

const PASSWORD = 'alice has a long password';
const MEMBERS = 1000;

// One command: it must exit 0 and leave each of `outputs`; its seconds.
function Run(argv, outputs = []) {
  const start = process.hrtime.bigint();
  const result = spawnSync(argv[0], argv.slice(1), { maxBuffer: 1 << 26 });
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  const shown = argv.join(' ');
  if (result.error) Stop(`"${shown}" could not start: ${result.error.message}`);
  if (result.status !== 0) {
    const how = result.status === null ? `was killed by ${result.signal}` : `exited with status ${result.status}`;
    Stop(`"${shown}" ${how}: ${String(result.stderr).slice(-2000)}`);
  }
  for (const file of outputs) {
    if (!fs.existsSync(file) || fs.statSync(file).size === 0) Stop(`"${shown}" exited 0 but left no ${file}`);
  }
  return { seconds, stdout: result.stdout };
}

function Spread(values) {
  const list = [...values].sort((a, b) => a - b);
  return { median: Median(list), min: list[0], max: list[list.length - 1] };
}

const ms = (seconds) => (seconds * 1000).toFixed(0);

// The page at `relative` of `out`, unlocked with alice's password, must be
// the source's bytes.
function CheckOpens(options, out, relative, source, what) {
  const { stdout } = Run([options.cli, 'unlock', path.join(out, relative), '--password-file', options.passwordFile]);
  if (!stdout.equals(fs.readFileSync(source))) Stop(`${what}: ${relative} does not open to its source`);
}

function SiteCommands(options) {
  const work = options.work;
  const out = path.join(work, 'site-out');
  const list = path.join(work, 'site-people.txt');
  fs.writeFileSync(list, `alice\t${options.passwordFile}\n`);
  const current = ['--current-password-file', options.passwordFile];
  const times = { lock: [], list: [], add: [], rotate: [], remove: [] };
  const access = path.join(out, 'nemora-access.js');
  // One warm-up round, then the counted ones; each round starts from a
  // fresh output, so that every figure is of a site of one person.
  for (let round = 0; round <= options.runs; round++) {
    fs.rmSync(out, { recursive: true, force: true });
    const counted = round > 0;
    const take = (name, argv) => {
      const { seconds } = Run(argv, [access]);
      if (counted) times[name].push(seconds);
    };
    take('lock', [options.cli, 'lock', '-r', options.site, '-o', out, '-q', '--access', list]);
    take('list', [options.cli, 'access', 'list', out, ...current]);
    take('add', [options.cli, 'access', 'add', out, 'bob', '--password-file', options.passwordFile, ...current]);
    take('rotate', [options.cli, 'access', 'rotate', out, ...current]);
    take('remove', [options.cli, 'access', 'remove', out, 'bob', ...current]);
    if (round === 0) CheckOpens(options, out, 'index.html', path.join(options.site, 'index.html'), 'site');
  }
  CheckOpens(options, out, 'index.html', path.join(options.site, 'index.html'), 'site');
  const files = Number(Run(['find', out, '-type', 'f']).stdout.toString().split('\n').filter(Boolean).length);
  return { files, times: Object.fromEntries(Object.entries(times).map(([k, v]) => [k, Spread(v)])) };
}

// The page published twice: for alice alone, and for alice and 999 others
// (generated passwords), with the same derivation parameters.
function PublishPages(options) {
  const work = options.work;
  const name = path.basename(options.page);
  const made = [];
  for (const count of [1, MEMBERS]) {
    const out = path.join(work, `page-${count}`);
    fs.rmSync(out, { recursive: true, force: true });
    const list = path.join(work, `people-${count}.txt`);
    const lines = [`alice\t${options.passwordFile}`];
    for (let i = 1; i < count; i++) lines.push(`member${i}@example.org`);
    fs.writeFileSync(list, lines.join('\n') + '\n');
    const { seconds } = Run([options.cli, 'lock', options.page, '-o', out, '--access', list, '--generate', '-q'],
      [path.join(out, name), path.join(out, 'nemora-access.js')]);
    CheckOpens(options, out, name, options.page, `${count} people`);
    made.push({ count, out, seconds, accessBytes: fs.statSync(path.join(out, 'nemora-access.js')).size });
  }
  return made;
}

async function Browse(options, made) {
  const root = options.work;
  const name = path.basename(options.page);
  const browser = await Browser.Launch(require(options.playwright), options.chromium, root);
  try {
    const title = (await browser.Plain(`/${path.relative(root, options.sourceCopy)}`)).title;
    const visits = made.map(() => []);
    // Alternating, one warm-up round first.
    for (let round = 0; round <= options.runs; round++) {
      for (const [i, one] of made.entries()) {
        const visit = await browser.Typed('ours', `/${path.relative(root, one.out)}/${name}`, PASSWORD, title, false);
        if (round > 0) visits[i].push(visit);
      }
    }
    return made.map((one, i) => ({
      count: one.count,
      derived: Spread(visits[i].map((v) => v.derived)),
      opened: Spread(visits[i].map((v) => v.closed)),
    }));
  } finally {
    await browser.Close();
  }
}

async function Main() {
  const options = Options();
  fs.mkdirSync(options.work, { recursive: true });
  options.passwordFile = path.join(options.work, 'alice.txt');
  fs.writeFileSync(options.passwordFile, PASSWORD + '\n');
  // The source page inside the served root, for its title as a plain page.
  options.sourceCopy = path.join(options.work, 'source', path.basename(options.page));
  fs.mkdirSync(path.dirname(options.sourceCopy), { recursive: true });
  fs.copyFileSync(options.page, options.sourceCopy);

  const cpu = (fs.readFileSync('/proc/cpuinfo', 'utf8').match(/^model name\s*: (.*)$/m) || [])[1] || '?';
  console.log(`Machine: ${os.availableParallelism()} cores, ${cpu}; ${new Date().toISOString()}; load ${os.loadavg()[0].toFixed(2)}`);

  const site = SiteCommands(options);
  const t = site.times;
  console.log(`\nThe site: ${options.site} (${site.files} files published), median of ${options.runs} runs (min-max), seconds`);
  for (const [name, spread] of Object.entries(t)) {
    console.log(`  ${name.padEnd(7)} ${spread.median.toFixed(3)} (${spread.min.toFixed(3)}-${spread.max.toFixed(3)})`);
  }
  console.log(`  add beyond one derivation (add - list): ${ms(t.add.median - t.list.median)} ms (goal: under 500 ms)`);
  console.log(`  rotate / first sealed lock: ${(t.rotate.median / t.lock.median).toFixed(2)} (goal: at most 1)`);

  const made = PublishPages(options);
  for (const one of made) {
    console.log(`\n${one.count} ${one.count === 1 ? 'person' : 'people'}: published in ${one.seconds.toFixed(1)} s, nemora-access.js ${one.accessBytes} bytes`);
  }
  const opened = await Browse(options, made);
  console.log(`\nChromium, ${path.basename(options.page)} typed open, median of ${options.runs} runs (min-max), ms from submit`);
  for (const one of opened) {
    console.log(`  ${String(one.count).padStart(4)} slots: derived ${one.derived.median.toFixed(0)}, page written ${one.opened.median.toFixed(0)} (${one.opened.min.toFixed(0)}-${one.opened.max.toFixed(0)})`);
  }
  const ratio = opened[1].opened.median / opened[0].opened.median;
  console.log(`  ${MEMBERS} slots / 1 slot: ${ratio.toFixed(3)} (goal: at most 1.10)`);
}

Main().catch((error) => Stop(error.stack || String(error)));
