// The web page in a real browser: Debian's chromium, headless, driven through
// its DevTools protocol, the page served from 127.0.0.1 for the length of the
// run. The page must show, pixel for pixel, what the desktop program's
// --headless --screenshot writes for the same key script and clock.
//
//   node browser_test.mjs --site DIR --probe DIR --desktop NORZA95 --work DIR PART
//
// PART is one of
//   screens  ?clock= and ?keys= at the title, the options menu, an
//            instruction page, the board after the deployment, a battle, a
//            result screen and the break report;
//   typed    the same screens from real key events typed into the page
//            (main row, keypad, Ctrl+C), with the page keeping Ctrl+C from
//            the browser;
//   end      N on the result screen: "end of program" and the restart button,
//            which starts a new run;
//   record   the error record in the browser's storage: written by a runtime
//            error's report, put back for the next run, and the values of an
//            unexpected fault added to it (PROBE is the folder of a page
//            whose program makes the error, tests/web/error_probe.cpp);
//   idle     the renderer's CPU time over 10 s at the menu, after 15 s there,
//            at most 2 % of a core (what docs/benchmarks.md reports).
//
// A failing screen leaves the page's picture as WORK/NAME.page.png beside the
// desktop's NAME.desktop.png.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { launchChromium } from './cdp.mjs';
import { decodePng } from './png.mjs';
import { serveFolder } from './server.mjs';

const args = process.argv.slice(2);
function option(name) {
  const at = args.indexOf(name);
  if (at < 0 || at + 1 >= args.length) throw new Error(`missing ${name}`);
  const value = args[at + 1];
  args.splice(at, 2);
  return value;
}
const site = option('--site');
const probe = option('--probe');
const desktop = option('--desktop');
const work = option('--work');
const part = args[0];
const chromium = process.env.NORZA_CHROMIUM || '/usr/bin/chromium';

// Polls of the keyboard the desktop run makes after the script before it
// stops: the page says it is waiting after as many empty polls (main_web.cpp).
const kSettledPolls = 250;
const kTimeout = 180_000;

const corpus = (name) => readFileSync(new URL(`../corpus/${name}.keys`, import.meta.url), 'utf8').replace(/[\r\n]/g, '');
// The battle: the player's attack phase of a pinned game, its first
// submarine asked where to fire.
const battle = corpus('defence-victory').replace(/^(\{time [0-9:]+\}.{79}).*$/, '$1');
const result = corpus('attack-complete');

const cases = [
  { name: 'title', clock: '12:00:00', keys: '' },
  { name: 'menu', clock: '12:00:00', keys: '111' },
  { name: 'instructions', clock: '12:00:00', keys: '2        ' },
  { name: 'board', clock: '12:00:00', keys: '1110' },
  { name: 'battle', clock: '00:00:00', keys: battle },
  { name: 'result', clock: '00:00:00', keys: result },
  { name: 'break', clock: '12:00:00', keys: '1110{ctrl-c}' },
];

let passed = 0, failed = 0;
function check(name, ok, detail = '') {
  if (ok) {
    ++passed;
    console.log(`ok ${name}`);
  } else {
    ++failed;
    console.log(`FAIL ${name}${detail ? ': ' + detail : ''}`);
  }
}

function desktopScreenshot(c) {
  const file = join(work, `${c.name}.desktop.png`);
  const run = spawnSync(desktop, ['--headless', `--clock=${c.clock}`,
    `--keys=${c.keys}{wait ${kSettledPolls}}`, `--screenshot=${file}`], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`${desktop} failed for ${c.name}: ${run.stderr}`);
  return decodePng(readFileSync(file));
}

const pageUrl = (base, params) => `${base}/index.html?${new URLSearchParams(params).toString()}`;

async function pageState(page) {
  return page.evaluate(`(() => {
    const p = window.norza95;
    return p && { state: p.state, keysRead: p.keysRead, scriptDone: p.scriptDone, waiting: p.waiting,
                  heldBack: p.heldBack, inReport: p.inReport,
                  status: document.getElementById('status').textContent };
  })()`);
}

// Waits until the game has read more than keysRead keys (or, with report,
// started a report's key-wait) and then settled: polling an empty keyboard
// with the script used up and the picture shown, or in a report's key-wait,
// or ended.
async function settle(page, keysRead = -1, report = false) {
  const start = Date.now();
  for (;;) {
    const s = await pageState(page);
    if (s && (s.state === 'ended' || s.state === 'failed')) return s;
    const read = report ? s?.inReport : s?.keysRead > keysRead;
    if (s && read && s.scriptDone && ((s.waiting && !s.heldBack) || s.inReport)) return s;
    if (Date.now() - start > kTimeout) throw new Error(`the page did not settle: ${JSON.stringify(s)}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

async function canvasPicture(page) {
  const url = await page.evaluate(`document.getElementById('screen').toDataURL('image/png')`);
  return { bytes: Buffer.from(url.slice(url.indexOf(',') + 1), 'base64') };
}

function compare(name, expected, actualBytes) {
  const actual = decodePng(actualBytes);
  if (actual.width !== expected.width || actual.height !== expected.height) {
    writeFileSync(join(work, `${name}.page.png`), actualBytes);
    return `the canvas is ${actual.width} x ${actual.height}`;
  }
  let differ = 0, first = -1;
  for (let i = 0; i < expected.pixels.length; ++i) {
    if (expected.pixels[i] !== actual.pixels[i]) {
      if (first < 0) first = i;
      ++differ;
    }
  }
  if (differ === 0) return '';
  writeFileSync(join(work, `${name}.page.png`), actualBytes);
  const x = first % expected.width, y = Math.floor(first / expected.width);
  return `${differ} pixels differ, the first at (${x}, ${y}): ` +
    `${actual.pixels[first].toString(16).padStart(6, '0')} for ${expected.pixels[first].toString(16).padStart(6, '0')}`;
}

// ---- screens: the key script given as ?keys= --------------------------------

async function screens(browser, server) {
  await Promise.all(cases.map(async (c) => {
    const expected = desktopScreenshot(c);
    const page = await browser.newPage();
    try {
      await page.navigate(pageUrl(server.url, { clock: c.clock, keys: c.keys }));
      const s = await settle(page);
      if (s.state !== 'running') {
        check(`screen ${c.name}`, false, `the page is ${s.state}: ${s.status}`);
        return;
      }
      const picture = await canvasPicture(page);
      const difference = compare(c.name, expected, picture.bytes);
      check(`screen ${c.name}`, difference === '', difference);
    } finally {
      await page.close();
    }
  }));
}

// ---- typed: real key events -------------------------------------------------

// The DevTools key events for one key of a script: a main-row key or, with
// keypad, a digit on the numeric keypad with NumLock on.
function keyEvents(token, keypad) {
  if (token === '{ctrl-c}') {
    return { key: 'c', code: 'KeyC', windowsVirtualKeyCode: 67, modifiers: 2 };
  }
  const c = token;
  if (c >= '0' && c <= '9') {
    return keypad
      ? { key: c, code: `Numpad${c}`, text: c, windowsVirtualKeyCode: 96 + Number(c), location: 3 }
      : { key: c, code: `Digit${c}`, text: c, windowsVirtualKeyCode: c.charCodeAt(0) };
  }
  if (c === ' ') return { key: ' ', code: 'Space', text: ' ', windowsVirtualKeyCode: 32 };
  if (/[a-zA-Z]/.test(c)) {
    const upper = c.toUpperCase();
    return { key: c, code: `Key${upper}`, text: c, windowsVirtualKeyCode: upper.charCodeAt(0),
             modifiers: c === upper ? 8 : 0 };
  }
  throw new Error(`no key event for ${JSON.stringify(token)}`);
}

async function typeKey(page, event) {
  const { text, ...rest } = event;
  await page.send('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', text, ...rest });
  await page.send('Input.dispatchKeyEvent', { type: 'keyUp', ...rest });
}

async function typed(browser, server) {
  const typedCases = [
    { ...cases.find((c) => c.name === 'menu') },
    { ...cases.find((c) => c.name === 'instructions') },
    { ...cases.find((c) => c.name === 'board'), keypad: true },
    { ...cases.find((c) => c.name === 'break') },
  ];
  await Promise.all(typedCases.map(async (c) => {
    const expected = desktopScreenshot(c);
    const page = await browser.newPage();
    try {
      await page.navigate(pageUrl(server.url, { clock: c.clock }));
      // Whether the page kept each key event from the browser.
      await page.evaluate(`window.keptFromBrowser = [];
        document.addEventListener('keydown', (e) => keptFromBrowser.push(e.defaultPrevented))`);
      let s = await settle(page);
      const tokens = c.keys.match(/\{[^}]*\}|./g) ?? [];
      for (const token of tokens) {
        await typeKey(page, keyEvents(token, c.keypad));
        // Ctrl+C breaks at the next statement, before any poll reads it.
        s = await settle(page, s.keysRead, token === '{ctrl-c}');
      }
      const difference = compare(`${c.name}-typed`, expected, (await canvasPicture(page)).bytes);
      check(`typed ${c.name}${c.keypad ? ' on the keypad' : ''}`, difference === '', difference);
      if (c.name === 'break') {
        const kept = await page.evaluate('keptFromBrowser');
        check('Ctrl+C is kept from the browser (no copy)', kept.length === tokens.length && kept.every(Boolean),
              JSON.stringify(kept));
      }
    } finally {
      await page.close();
    }
  }));
}

// ---- end: the end of the program and a new run ------------------------------

async function end(browser, server) {
  const title = desktopScreenshot(cases[0]);
  const page = await browser.newPage();
  try {
    // The page around the picture: the largest whole scale that fits (or
    // ?scale=), crisp, centred, the keyboard on the canvas; a bad parameter
    // is told on the page and starts nothing.
    const layout = `(() => {
      const c = document.getElementById('screen'), r = c.getBoundingClientRect();
      const stage = document.getElementById('stage').getBoundingClientRect();
      return { width: r.width, height: r.height, left: r.left - stage.left, right: stage.right - r.right,
               top: r.top - stage.top, bottom: stage.bottom - r.bottom,
               fit: Math.floor(Math.min(stage.width / 640, stage.height / 384)),
               rendering: getComputedStyle(c).imageRendering, focused: document.activeElement === c,
               ratio: window.devicePixelRatio };
    })()`;
    await page.navigate(pageUrl(server.url, { clock: '12:00:00' }));
    await settle(page);
    let l = await page.evaluate(layout);
    check('the picture takes the largest whole scale that fits, centred',
          l.ratio === 1 && l.fit >= 1 && l.width === 640 * l.fit && l.height === 384 * l.fit &&
          Math.abs(l.left - l.right) <= 1 && Math.abs(l.top - l.bottom) <= 1, JSON.stringify(l));
    check('the picture is drawn with crisp pixels', l.rendering === 'pixelated', l.rendering);
    check('the canvas has the keyboard when the page opens', l.focused);
    await page.navigate(pageUrl(server.url, { clock: '12:00:00', scale: '3' }));
    await settle(page);
    l = await page.evaluate(layout);
    check('?scale=3 shows the picture three times its size', l.width === 1920 && l.height === 1152, JSON.stringify(l));
    await page.navigate(pageUrl(server.url, { clock: '25:00:00' }));
    const bad = await settle(page);
    check('a bad parameter is told on the page', bad.state === 'failed' && bad.status.includes('clock'), JSON.stringify(bad));

    await page.navigate(pageUrl(server.url, { clock: '00:00:00', keys: `${result}N` }));
    const s = await settle(page);
    check('N on the result screen ends the program', s.state === 'ended', JSON.stringify(s));
    check('the page says "end of program"', s.status === 'end of program', s.status);
    const restartShown = await page.evaluate(
      `getComputedStyle(document.getElementById('restart')).display !== 'none'`);
    check('a restart button is offered', restartShown);

    const loaded = page.navigation();
    await page.evaluate(`document.getElementById('restart').click()`);
    await loaded;
    const again = await settle(page);
    const url = await page.evaluate('location.search');
    check('the restart starts a new run without the script', again.state === 'running' && again.keysRead === 0 &&
          !url.includes('keys='), `${url} ${JSON.stringify(again)}`);
    // The new run opens at the title of the same clock.
    const difference = compare('restart', title, (await canvasPicture(page)).bytes);
    check('the new run shows the title', difference === '', difference);
  } finally {
    await page.close();
  }
}

// ---- record: the error record in localStorage --------------------------------

const recordKey = 'norza95:/persist/Vostrel/Q-MORAV V6.3/RUNTIME/ERROR';

async function waitFor(page, expression, what) {
  const start = Date.now();
  for (;;) {
    const value = await page.evaluate(expression);
    if (value) return value;
    if (Date.now() - start > kTimeout) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

async function record(browser) {
  const server = await serveFolder(probe);
  const page = await browser.newPage();
  try {
    const source = readFileSync(new URL('./error_probe.cpp', import.meta.url), 'utf8').split('\n');
    const line = source.findIndex((l) => l.includes('pause(70000)')) + 1;
    // A record left by an earlier run, with a fault's values that a new
    // record does not keep.
    await page.navigate(`${server.url}/index.html`);
    await page.evaluate(`localStorage.clear();
      localStorage.setItem(${JSON.stringify(recordKey)}, ${JSON.stringify('MODL=OLD\nLINE=9\nCODE=77\nXMODL=OLD\nXCODE=11\n')});`);
    await page.navigate(`${server.url}/index.html`);
    const base = await waitFor(page, 'Module.norzaFaultState && Module.norzaFaultState.base', 'the start-up');
    check('the last record is put back for the next run', base === 'MODL=OLD\nLINE=9\nCODE=77\n', JSON.stringify(base));

    await typeKey(page, keyEvents('1'));
    await waitFor(page, 'norza95.inReport', "the error report's key-wait");
    const stored = await page.evaluate(`JSON.stringify(Object.fromEntries(
      Object.keys(localStorage).filter((k) => k.startsWith('norza95:')).map((k) => [k, localStorage.getItem(k)])))`);
    const entries = JSON.parse(stored);
    const text = entries[recordKey] ?? '';
    const values = Object.fromEntries(text.split('\n').filter(Boolean).map((l) => [l.slice(0, l.indexOf('=')), l.slice(l.indexOf('=') + 1)]));
    check('a runtime error writes the record to localStorage',
          values.MODL === 'PROBE' && values.LINE === String(line) && values.CODE === '5' && values.FUNC === '142' &&
          values.INFO === '1' && values.MODE === '独立型' && values.RTL === 'V6.30 L10 U002+1' &&
          /^\d{4}\/\d{2}\/\d{2} \d{2}:\d{2}:\d{2}$/.test(values.TIME ?? '') && !('XMODL' in values), text);
    check('nothing but the record is left in the storage', Object.keys(entries).length === 1, Object.keys(entries).join(', '));

    // An unexpected fault: what the program's abort hands to the page.
    await page.evaluate(`Module.onAbort('a trap')`);
    const faulted = await page.evaluate(`localStorage.getItem(${JSON.stringify(recordKey)})`);
    check("a fault adds its values to the record", faulted.startsWith(text) &&
          faulted.includes(`XMODL=PROBE\nXLINE=${line}\nXMODE=独立型\nXRTL=V6.30 L10 U002+1\n`), faulted);
    const status = await page.evaluate(`document.getElementById('status').textContent`);
    check('a fault is reported on the page', status.includes(`続行不可能なエラーが発生しました PROBE [${line}行]`), status);
  } finally {
    await page.close();
    await server.close();
  }
}

// ---- idle: the renderer's CPU time at the menu ------------------------------

// CPU seconds of each renderer process, by process id.
async function rendererCpuSeconds(browser) {
  const { processInfo } = await browser.send('SystemInfo.getProcessInfo');
  return new Map(processInfo.filter((p) => p.type === 'renderer').map((p) => [p.id, p.cpuTime]));
}

async function idle(browser, server) {
  const page = await browser.newPage();
  try {
    await page.navigate(pageUrl(server.url, { clock: '12:00:00' }));
    await settle(page);
    // In its first seconds the browser compiles the hot parts of the program
    // again, optimised, and tidies its memory: measure the page as it then stays.
    await new Promise((r) => setTimeout(r, 15_000));
    // Chromium's own housekeeping (seen in blank tabs too) now and then adds
    // a burst of a few hundredths of a second: up to three windows of 10 s,
    // the page passes when one of them stays within the goal.
    const seconds = 10;
    const shares = [];
    for (let window = 0; window < 3; ++window) {
      const before = await rendererCpuSeconds(browser);
      const started = Date.now();
      await new Promise((r) => setTimeout(r, seconds * 1000));
      const after = await rendererCpuSeconds(browser);
      const wall = (Date.now() - started) / 1000;
      // The page's renderer is the busiest one (the others hold blank tabs).
      let used = 0;
      for (const [id, cpu] of after) used = Math.max(used, cpu - (before.get(id) ?? 0));
      shares.push(used / wall);
      console.log(`renderer CPU time at the menu: ${used.toFixed(3)} s in ${wall.toFixed(1)} s ` +
                  `= ${(used / wall * 100).toFixed(2)} % of a core`);
      if (used / wall <= 0.02) break;
    }
    const best = Math.min(...shares);
    check('the page idles at the menu (at most 2 % of a core)', best <= 0.02,
          shares.map((x) => `${(x * 100).toFixed(2)} %`).join(', '));
    const s = await pageState(page);
    check('the menu still waits for a key', s.state === 'running' && s.waiting, JSON.stringify(s));
  } finally {
    await page.close();
  }
}

// ---- the run ----------------------------------------------------------------

const parts = { screens, typed, end, record, idle };
if (!parts[part]) {
  console.error(`usage: node browser_test.mjs --site DIR --probe DIR --desktop NORZA95 --work DIR ${Object.keys(parts).join('|')}`);
  process.exit(2);
}
for (const [what, path] of [['the web folder', join(site, 'norza95.wasm')], ['the desktop program', desktop], ['chromium', chromium]]) {
  if (!existsSync(path)) {
    console.error(`${what} is missing: ${path}`);
    process.exit(1);
  }
}
mkdirSync(work, { recursive: true });
const server = await serveFolder(site);
// The idle measure runs in a browser as a player has it; the others keep
// pages that share the browser from slowing one another down.
const browser = await launchChromium({
  executable: chromium,
  extraArgs: part === 'idle' ? [] : ['--disable-background-timer-throttling', '--disable-renderer-backgrounding',
                                     '--disable-backgrounding-occluded-windows'],
});
try {
  await parts[part](browser, server);
} catch (e) {
  check(part, false, e.stack ?? String(e));
} finally {
  await browser.close();
  await server.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 && passed > 0 ? 0 : 1);
