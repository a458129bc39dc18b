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
//            result screen and the break report; parameters the desktop
//            refuses, refused with its message;
//   typed    the same screens from real key events typed into the page
//            (main row, keypad, Ctrl+C), with the page keeping Ctrl+C from
//            the browser;
//   end      N on the result screen: the program's last screen stays, the
//            page says the game has ended; Enter or a tap starts a new run
//            with a new clock;
//   layout   the picture's size in windows, on dense screens, under browser
//            zoom, with ?scale=, in full screen, on a phone with the keys on
//            screen held upright and sideways;
//   touch    the keys on screen tapped (touch events) play as typed keys;
//   notices  keys typed while the program loads are kept; "click to play"
//            when the keyboard is lost; leaving a game asks first;
//   keys     the keypad with NumLock off (?keypad=digits, the remembered
//            setting, the page's word when neither), a French keyboard's
//            main row;
//   a11y     the language, the picture's name, the text layer against the
//            desktop's --dump-text, live regions, the focus outline;
//   loading  opened from disk, under a folder address without its slash, a
//            missing file, the compressed copies and their cache headers,
//            the early fetch of the code, installing, playing offline;
//   parameters  bad parameters told in the page's words, "Start without them";
//   sandbox  a chromium whose sandbox cannot start runs without it, and the
//            run says so;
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
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { get as httpGet } from 'node:http';
import { basename, dirname, join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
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
  await refused(browser, server);
}

// Parameters the desktop refuses as options are refused by the page too, in
// its own words, which name the parameter and, for a key script, give the
// script's own reason: a zero byte in the script, a blank in the scale,
// {close 0}.
async function refused(browser, server) {
  const bad = [{ keys: '\0' }, { keys: 'a\0b' }, { scale: ' 2' }, { keys: '{close 0}' }];
  // The games of the screens above are kept in the page's storage, and a page
  // without a game of its own would offer to continue one first.
  const cleaner = await browser.newPage();
  try {
    await cleaner.navigate(pageUrl(server.url, {}));
    await cleaner.evaluate('localStorage.clear()');
  } finally {
    await cleaner.close();
  }
  await Promise.all(bad.map(async (params) => {
    const name = `refused ${JSON.stringify(params)}`;
    const desktopArgs = ['--headless', ...Object.entries(params).map(([k, v]) => `--${k}=${v}`)];
    // A zero byte cannot pass through argv: the desktop reads it from a key file.
    let run;
    if (params.keys?.includes('\0')) {
      const file = join(work, 'nul.keys');
      writeFileSync(file, params.keys);
      run = spawnSync(desktop, ['--headless', `--keys-file=${file}`], { encoding: 'utf8' });
    } else {
      run = spawnSync(desktop, desktopArgs, { encoding: 'utf8' });
    }
    const page = await browser.newPage();
    try {
      await page.navigate(pageUrl(server.url, params));
      const s = await settle(page);
      const notice = s.state === 'failed' ? await noticeOf(page) : '';
      const said = run.stderr.replace(/^norza95: /, '').trim();
      const [parameter] = Object.keys(params);
      const reason = parameter === 'keys' ? said.replace(/^key script: /, '') : '';
      check(name, run.status === 2 && s.state === 'failed' && notice.includes(`?${parameter}=`) &&
                  notice.includes(reason),
            `desktop exit ${run.status} "${said}", page ${s.state} "${notice}"`);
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

// leaves: as for tap, the key's press makes the page load again, and its
// release is not waited for.
async function typeKey(page, event, leaves = false) {
  const { text, ...rest } = event;
  await page.send('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', text, ...rest });
  const up = page.send('Input.dispatchKeyEvent', { type: 'keyUp', ...rest });
  if (leaves) {
    up.catch(() => {});
  } else {
    await up;
  }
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

// ---- helpers of the page's own behaviour ------------------------------------

function desktopText(c) {
  const file = join(work, `${c.name}.desktop.txt`);
  const run = spawnSync(desktop, ['--headless', `--clock=${c.clock}`,
    `--keys=${c.keys}{wait ${kSettledPolls}}`, `--dump-text=${file}`], { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`${desktop} failed for ${c.name}: ${run.stderr}`);
  return readFileSync(file, 'utf8');
}

// A page with the size (CSS pixels), device pixel ratio and touch screen of a
// device, before it loads.
async function devicePage(browser, { width, height, ratio = 1, touch = false } = {}) {
  const page = await browser.newPage();
  if (width) {
    await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: ratio, mobile: touch });
  }
  if (touch) await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  return page;
}

async function box(page, selector) {
  const b = await page.evaluate(`(() => {
    const e = document.querySelector(${JSON.stringify(selector)});
    if (!e) return null;
    const r = e.getBoundingClientRect();
    return { x: r.left, y: r.top, width: r.width, height: r.height, right: r.right, bottom: r.bottom };
  })()`);
  if (!b) throw new Error(`no ${selector} on the page`);
  return b;
}

// A finger's tap, or a mouse click, at the middle of what selector finds.
// A touch of the element, at its centre or at the fractions at.x, at.y of its
// width and height. leaves: the touch's start makes the page load again, so
// the end goes to a page on its way out, whose answer may never come: it is
// not waited for.
async function tap(page, selector, at = { x: 0.5, y: 0.5 }, leaves = false) {
  const b = await box(page, selector);
  const point = { x: b.x + b.width * at.x, y: b.y + b.height * at.y };
  await page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
  const end = page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  if (leaves) {
    end.catch(() => {});
  } else {
    await end;
  }
}

async function click(page, selector) {
  const b = await box(page, selector);
  const at = { x: b.x + b.width / 2, y: b.y + b.height / 2, button: 'left', clickCount: 1 };
  await page.send('Input.dispatchMouseEvent', { type: 'mousePressed', ...at });
  await page.send('Input.dispatchMouseEvent', { type: 'mouseReleased', ...at });
}

// What the page says over the picture ('' for nothing).
const noticeOf = (page) => page.evaluate(
  `document.getElementById('notice').hidden ? '' : document.getElementById('notice-text').textContent`);

async function settleState(page, state) {
  return waitFor(page, `norza95.state === ${JSON.stringify(state)} && norza95`, `the page to be ${state}`);
}

// ---- layout: the picture's size, full screen, the keys on screen ------------

const measure = `(() => {
  const r = document.getElementById('screen').getBoundingClientRect();
  const v = document.getElementById('view').getBoundingClientRect();
  const pad = document.getElementById('pad').getBoundingClientRect();
  const bar = document.getElementById('bar').getBoundingClientRect();
  return { width: r.width, height: r.height, left: r.left, right: r.right, top: r.top, bottom: r.bottom,
           space: { left: v.left, right: v.right, top: v.top, bottom: v.bottom, width: v.width, height: v.height },
           pad: { left: pad.left, top: pad.top, right: pad.right, bottom: pad.bottom, width: pad.width },
           bar: bar.height, ratio: devicePixelRatio, inner: [innerWidth, innerHeight],
           rendering: getComputedStyle(document.getElementById('screen')).imageRendering,
           focused: document.activeElement === document.getElementById('screen'),
           label: document.getElementById('fullscreen').textContent, full: !!document.fullscreenElement };
})()`;

// The picture lies in its space, centred, with its own proportions, and
// takes at least three quarters of it along the side that limits it.
function fills(l) {
  const s = l.space;
  const inside = l.left >= s.left - 0.5 && l.right <= s.right + 0.5 && l.top >= s.top - 0.5 && l.bottom <= s.bottom + 0.5;
  const centred = Math.abs((l.left - s.left) - (s.right - l.right)) <= 1 && Math.abs((l.top - s.top) - (s.bottom - l.bottom)) <= 1;
  const proportions = Math.abs(l.width * 384 - l.height * 640) < 640;
  const share = Math.max(l.width / s.width, l.height / s.height);
  return inside && centred && proportions && share >= 0.75;
}

async function layout(browser, server) {
  const url = (params = {}) => pageUrl(server.url, { clock: '12:00:00', ...params });
  // A window and screens of several kinds: the picture fills its space.
  const windows = [
    { what: 'a 1280 x 800 window', page: {} },
    { what: 'a 1366 x 768 laptop', page: { width: 1366, height: 768 } },
    { what: 'a dense screen (ratio 2)', page: { width: 1280, height: 720, ratio: 2 } },
    { what: 'a small window', page: { width: 500, height: 400 } },
  ];
  for (const w of windows) {
    const page = await devicePage(browser, w.page);
    try {
      await page.navigate(url());
      await settle(page);
      const l = await page.evaluate(measure);
      check(`the picture fills ${w.what}, centred`, fills(l) && l.rendering === 'pixelated' && l.focused, JSON.stringify(l));
    } finally {
      await page.close();
    }
  }

  // Browser zoom on a 1366 x 768 screen: the share of the window the picture
  // takes stays the same (zoom in never makes it smaller, zoom out never larger).
  const shares = [];
  for (const zoom of [0.8, 1, 1.5, 2]) {
    const page = await devicePage(browser, { width: Math.round(1366 / zoom), height: Math.round(768 / zoom), ratio: zoom });
    try {
      await page.navigate(url());
      await settle(page);
      const l = await page.evaluate(measure);
      shares.push({ zoom, share: (l.width * l.ratio) / 1366, fills: fills(l) });
    } finally {
      await page.close();
    }
  }
  const spread = Math.max(...shares.map((z) => z.share)) - Math.min(...shares.map((z) => z.share));
  check('browser zoom keeps the picture filling the window', shares.every((z) => z.fills) && spread <= 0.1,
        JSON.stringify(shares));

  // ?scale=N: N CSS pixels per picture pixel whatever the device pixel
  // ratio, lowered to the largest whole scale that fits when too large.
  const scales = [
    { params: { scale: '1' }, page: {}, width: 640 },
    { params: { scale: '1' }, page: { width: 1280, height: 800, ratio: 2 }, width: 640 },
    { params: { scale: '2' }, page: { width: 1920, height: 1080 }, width: 1280 },
    { params: { scale: '9' }, page: { width: 1920, height: 1080 }, width: 1280 },
    { params: { scale: '3' }, page: { width: 1366, height: 768 }, width: 640 },
  ];
  for (const c of scales) {
    const page = await devicePage(browser, c.page);
    try {
      await page.navigate(url(c.params));
      await settle(page);
      const l = await page.evaluate(measure);
      check(`?scale=${c.params.scale} in ${c.page.width ?? 1280} x ${c.page.height ?? 800} (ratio ${c.page.ratio ?? 1}) ` +
            `shows the picture ${c.width} CSS pixels wide`, l.width === c.width && l.height === c.width * 0.6,
            JSON.stringify(l));
    } finally {
      await page.close();
    }
  }

  // Full screen on a 1366 x 768 laptop: the picture alone, at scale 2; the
  // button says how to leave; Alt+Enter leaves.
  const page = await devicePage(browser, { width: 1366, height: 768 });
  try {
    await page.navigate(url());
    await settle(page);
    const windowed = await page.evaluate(measure);
    await click(page, '#fullscreen');
    await waitFor(page, `document.body.classList.contains('fullscreen')`, 'full screen');
    const full = await page.evaluate(measure);
    check('full screen shows nothing but the picture, at scale 2 on 1366 x 768',
          full.bar === 0 && full.width === 1280 && full.height === 768 && full.focused, JSON.stringify(full));
    check('the button reads "Exit full screen" in full screen, "Full screen" in a window',
          full.label === 'Exit full screen' && windowed.label === 'Full screen', `${windowed.label} / ${full.label}`);
    await typeKey(page, { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, modifiers: 1 });
    await waitFor(page, `!document.fullscreenElement && !document.body.classList.contains('fullscreen')`, 'the window again');
    const back = await page.evaluate(measure);
    check('Alt+Enter leaves full screen, the bar and the label back', back.bar > 0 && back.label === 'Full screen' &&
          fills(back), JSON.stringify(back));
  } finally {
    await page.close();
  }

  // A phone held upright and sideways: the keys on screen under or beside the
  // picture, the picture as large as what is left, all of it on screen.
  const phones = [
    { what: 'upright', width: 390, height: 844, under: true },
    { what: 'sideways', width: 844, height: 390, under: false },
  ];
  for (const phone of phones) {
    const p = await devicePage(browser, { width: phone.width, height: phone.height, ratio: 3, touch: true });
    try {
      await p.navigate(url());
      await settle(p);
      const l = await p.evaluate(measure);
      const placed = phone.under ? l.pad.top >= l.bottom - 0.5 : l.pad.left >= l.right - 0.5;
      const onScreen = l.pad.bottom <= phone.height + 0.5 && l.pad.right <= phone.width + 0.5 && l.pad.width > 0;
      // Upright, the width limits the picture: all of it but the focus outline's room.
      const large = phone.under ? l.width >= phone.width - 10 : fills(l);
      check(`a phone held ${phone.what} gets the keys on screen ${phone.under ? 'under' : 'beside'} a picture as large as the rest allows`,
            placed && onScreen && large, JSON.stringify(l));
    } finally {
      await p.close();
    }
  }
}

// ---- touch: the keys on screen play the game ---------------------------------

async function touch(browser, server) {
  // The battle's last keys tapped on a phone: the first taps move the
  // commanded ship west (4 4), then the rest of the way to the attack phase.
  const battleCase = cases.find((c) => c.name === 'battle');
  const tapped = battleCase.keys.slice(-8);
  const moved = { ...battleCase, name: 'moved', keys: battleCase.keys.slice(0, -4) };
  const page = await devicePage(browser, { width: 390, height: 844, ratio: 3, touch: true });
  try {
    await page.navigate(pageUrl(server.url, { clock: battleCase.clock, keys: battleCase.keys.slice(0, -8) }));
    let s = await settle(page);
    const start = s.keysRead;
    let before = (await canvasPicture(page)).bytes;
    const changed = [];
    for (const [i, key] of [...tapped].entries()) {
      await tap(page, `#pad button[data-key="${key}"]`);
      s = await settle(page, s.keysRead);
      const now = (await canvasPicture(page)).bytes;
      changed.push(!now.equals(before));
      before = now;
      if (i === 3) {
        const difference = compare('moved-touch', desktopScreenshot(moved), now);
        check('tapped directions move the ship as typed ones do', difference === '' && changed[2] && changed[3], difference);
      }
    }
    check('each tap is one key for the game', s.keysRead - start === tapped.length, `${s.keysRead - start} keys read`);
    const difference = compare('battle-touch', desktopScreenshot(battleCase), (await canvasPicture(page)).bytes);
    check('the keys on screen reach the key buffer as typed keys do', difference === '', difference);
    const focused = await page.evaluate(`document.activeElement === document.getElementById('screen')`);
    check('the picture keeps the focus under taps', focused);
  } finally {
    await page.close();
  }
}

// ---- notices: what the page says over the picture -----------------------------

async function notices(browser, server) {
  // Keys typed while the program is still on its way are the game's.
  let release;
  const held = new Promise((r) => { release = r; });
  const slow = await serveFolder(site, 0, { hold: (path) => (path.endsWith('.wasm') ? held : null) });
  const menu = cases.find((c) => c.name === 'menu');
  let page = await browser.newPage();
  try {
    await page.navigate(pageUrl(slow.url, { clock: menu.clock }));
    for (const key of menu.keys) await typeKey(page, keyEvents(key));
    const early = await pageState(page);
    release();
    await settle(page, 2);
    const difference = compare('menu-early', desktopScreenshot(menu), (await canvasPicture(page)).bytes);
    check('keys typed while the program loads are kept for the game', early.state === 'loading' && difference === '',
          `${JSON.stringify(early)} ${difference}`);
  } finally {
    await page.close();
    await slow.close();
  }

  // Losing the keyboard is told on the picture; a click on it gives it back.
  page = await browser.newPage();
  try {
    await page.navigate(pageUrl(server.url, { clock: '12:00:00' }));
    let s = await settle(page);
    const atStart = await noticeOf(page);
    await click(page, '#hint');
    const lost = await noticeOf(page);
    await click(page, '#screen');
    const back = await noticeOf(page);
    const focused = await page.evaluate(`document.activeElement === document.getElementById('screen')`);
    check('a page with the keyboard says nothing over the picture', atStart === '', atStart);
    check('"click to play" shows once the keyboard is lost', /^Click here to play/.test(lost), lost);
    check('a click on the picture gives the game the keyboard and the notice goes', back === '' && focused, back);
    await typeKey(page, keyEvents('1'));
    s = await settle(page, s.keysRead);
    // Leaving a game under way asks first.
    await page.navigate('about:blank');
    check('leaving a game under way asks first', page.dialogs.includes('beforeunload'), JSON.stringify(page.dialogs));
  } finally {
    await page.close();
  }
  // A page where nothing was played yet (only clicked) is left without a question.
  page = await browser.newPage();
  try {
    await page.navigate(pageUrl(server.url, { clock: '12:00:00' }));
    await settle(page);
    await click(page, '#screen');
    await page.navigate('about:blank');
    check('a page where nothing was played is left without a question', page.dialogs.length === 0,
          JSON.stringify(page.dialogs));
  } finally {
    await page.close();
  }
}

// ---- end: the end of the program and a new run ------------------------------

async function end(browser, server) {
  const ending = { name: 'end', clock: '00:00:00', keys: `${result}N` };
  const expected = desktopScreenshot(ending);
  const expectedText = desktopText(ending);
  for (const how of ['Enter', 'a tap']) {
    const page = await devicePage(browser, how === 'a tap' ? { width: 1280, height: 713, touch: true } : {});
    try {
      await page.navigate(pageUrl(server.url, { clock: ending.clock, keys: ending.keys }));
      const s = await settle(page);
      check('N on the result screen ends the program', s.state === 'ended', JSON.stringify(s));
      if (how === 'Enter') {
        const difference = compare('end', expected, (await canvasPicture(page)).bytes);
        check("the picture is the program's last screen", difference === '', difference);
        const text = await page.evaluate(`document.getElementById('text').textContent`);
        check("the text layer is the program's last screen", text === expectedText, JSON.stringify(text));
        const notice = await noticeOf(page);
        check('the page says the game has ended and how to start again',
              notice === 'The game has ended: Enter or tap to start again.', notice);
      }
      const loaded = page.navigation();
      if (how === 'Enter') {
        await typeKey(page, { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: '\r' }, true);
      } else {
        // On the picture itself, away from the notice over its middle.
        await tap(page, '#screen', { x: 0.1, y: 0.1 }, true);
      }
      await loaded;
      const again = await settle(page);
      const search = await page.evaluate('location.search');
      check(`${how} starts a new run with a new clock and without the script`,
            again.state === 'running' && again.keysRead === 0 && !search.includes('keys=') && !search.includes('clock='),
            `${search} ${JSON.stringify(again)}`);
    } finally {
      await page.close();
    }
  }
}

// ---- keys: the keypad and layouts -----------------------------------------------

const numLockOff = { 0: 'Insert', 1: 'End', 2: 'ArrowDown', 3: 'PageDown', 4: 'ArrowLeft', 5: 'Clear', 6: 'ArrowRight',
                     7: 'Home', 8: 'ArrowUp', 9: 'PageUp' };
const keypadOff = (digit) => ({ key: numLockOff[digit], code: `Numpad${digit}`, windowsVirtualKeyCode: 96 + Number(digit), location: 3 });
// The main row of a French (AZERTY) keyboard without Shift.
const azertyRow = { 0: 'à', 1: '&', 2: 'é', 3: '"', 4: "'", 5: '(', 6: '-', 7: 'è', 8: '_', 9: 'ç' };
const azerty = (digit) => ({ key: azertyRow[digit], code: `Digit${digit}`, text: azertyRow[digit], windowsVirtualKeyCode: 48 + Number(digit) });

async function keys(browser, server) {
  const board = cases.find((c) => c.name === 'board');
  const menu = cases.find((c) => c.name === 'menu');
  const runs = [
    { what: '?keypad=digits: the keypad with NumLock off plays', c: board, params: { keypad: 'digits' }, event: keypadOff },
    { what: 'the remembered Keypad digits setting: the keypad with NumLock off plays', c: board, setting: true, event: keypadOff },
    { what: 'a French keyboard plays with the unshifted main row', c: menu, event: azerty },
  ];
  for (const run of runs) {
    const page = await browser.newPage();
    try {
      const url = pageUrl(server.url, { clock: run.c.clock, ...run.params });
      await page.navigate(url);
      if (run.setting) {
        // Ticked once, kept for the next visit.
        await settle(page);
        await click(page, '#keypad-digits');
        await page.navigate(url);
      }
      let s = await settle(page);
      for (const key of run.c.keys) {
        await typeKey(page, run.event(key));
        s = await settle(page, s.keysRead);
      }
      const difference = compare(`${run.c.name}-keys`, desktopScreenshot(run.c), (await canvasPicture(page)).bytes);
      check(run.what, difference === '', difference);
      if (run.setting) await page.evaluate('localStorage.clear()');
    } finally {
      await page.close();
    }
  }
  // Without the setting the keypad with NumLock off types no digit: the page
  // says why nothing happens.
  const page = await browser.newPage();
  try {
    await page.navigate(pageUrl(server.url, { clock: '12:00:00' }));
    const s = await settle(page);
    await typeKey(page, keypadOff(1));
    await settle(page, s.keysRead);
    const status = await page.evaluate(`document.getElementById('status').textContent`);
    const difference = compare('title-numlock', desktopScreenshot(cases[0]), (await canvasPicture(page)).bytes);
    check('the keypad without NumLock gives no digit, and the page says so',
          difference === '' && status.startsWith('NumLock is off'), `${status} ${difference}`);
  } finally {
    await page.close();
  }
}

// ---- a11y: what screen readers get ------------------------------------------------

async function a11y(browser, server) {
  const shown = [cases.find((c) => c.name === 'menu'), cases.find((c) => c.name === 'instructions')];
  const page = await browser.newPage();
  try {
    await page.navigate(pageUrl(server.url, { clock: shown[0].clock }));
    let s = await settle(page);
    const lang = await page.evaluate('document.documentElement.lang');
    check('the page is in Japanese', lang === 'ja', lang);
    for (const c of shown) {
      // The keys typed one by one: the text follows each wait for a key.
      await page.navigate(pageUrl(server.url, { clock: c.clock }));
      s = await settle(page);
      for (const key of c.keys) {
        await typeKey(page, keyEvents(key));
        s = await settle(page, s.keysRead);
      }
      const text = await page.evaluate(`document.getElementById('text').textContent`);
      const expected = desktopText(c);
      check(`the text layer holds the screen's text (${c.name})`, text === expected, JSON.stringify(text));
      await page.send('Accessibility.enable');
      const { nodes } = await page.send('Accessibility.getFullAXTree');
      const names = nodes.filter((n) => !n.ignored).map((n) => `${n.role?.value}:${n.name?.value ?? ''}`);
      const line = expected.split('\n').find((l) => l.trim().length > 4).trim();
      check(`screen readers get the screen as text (${c.name})`,
            names.some((n) => n.startsWith('StaticText:') && n.includes(line)), `${line} in ${names.length} nodes`);
      const picture = nodes.find((n) => n.role?.value === 'image' && /norza95/.test(n.name?.value ?? ''));
      check(`the picture has a name (${c.name})`, !!picture, names.filter((n) => n.startsWith('image')).join(', '));
    }
    // The state is announced: the status line is a live region, and the
    // notice over the picture a status.
    const { nodes } = await page.send('Accessibility.getFullAXTree');
    const live = nodes.filter((n) => (n.properties ?? []).some((p) => p.name === 'live' && p.value?.value === 'polite'));
    check('changes of the page\'s state are announced', live.length >= 1, `${live.length} live regions`);
    const outline = await page.evaluate(`(() => { const c = document.getElementById('screen'); c.focus();
      const st = getComputedStyle(c); return st.outlineStyle + ' ' + st.outlineWidth; })()`);
    check('the focused picture has a visible outline', !outline.startsWith('none') && !outline.endsWith(' 0px'), outline);
  } finally {
    await page.close();
  }
}

// ---- loading: failures said on the page, the folder's files, offline -----------

async function loading(browser, server) {
  // From disk: the page says to serve the folder.
  let page = await browser.newPage();
  try {
    await page.navigate(pathToFileURL(join(site, 'index.html')).href);
    await settleState(page, 'failed');
    const notice = await noticeOf(page);
    check('opened from disk, the page says to serve the folder (tools/play-web.sh)',
          notice.includes('tools/play-web.sh') && notice.includes('web server'), notice);
  } finally {
    await page.close();
  }

  // The folder's address without its trailing slash still plays.
  const parent = await serveFolder(dirname(site));
  page = await browser.newPage();
  try {
    await page.navigate(`${parent.url}/${basename(site)}?clock=12:00:00`);
    const s = await settle(page);
    const difference = compare('title-folder', desktopScreenshot(cases[0]), (await canvasPicture(page)).bytes);
    check('the folder\'s address without its trailing slash plays', s.state === 'running' && difference === '',
          `${JSON.stringify(s)} ${difference}`);
  } finally {
    await page.close();
    await parent.close();
  }

  // A missing file is named on the page.
  const broken = join(work, 'broken-site');
  mkdirSync(broken, { recursive: true });
  for (const name of ['index.html', 'norza95.js']) copyFileSync(join(site, name), join(broken, name));
  const brokenServer = await serveFolder(broken);
  page = await browser.newPage();
  try {
    await page.navigate(`${brokenServer.url}/`);
    await settleState(page, 'failed');
    const notice = await noticeOf(page);
    check('a missing norza95.wasm is named on the page', notice.includes('norza95.wasm could not be loaded (404'), notice);
  } finally {
    await page.close();
    await brokenServer.close();
  }

  // The server sends the compressed copies, with what lets the browser keep them.
  const asked = async (path, headers) => new Promise((resolve, reject) => {
    httpGet(`${server.url}${path}`, { headers }, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
  const wasm = readFileSync(join(site, 'norza95.wasm'));
  const encodings = [
    { accept: 'gzip, deflate, br', encoding: 'br', decode: brotliDecompressSync },
    { accept: 'gzip', encoding: 'gzip', decode: gunzipSync },
    { accept: '', encoding: undefined, decode: (b) => b },
  ];
  for (const e of encodings) {
    const first = await asked('/norza95.wasm', { 'accept-encoding': e.accept });
    const again = await asked('/norza95.wasm', { 'accept-encoding': e.accept, 'if-none-match': first.headers.etag ?? '' });
    check(`norza95.wasm for "${e.accept}": ${e.encoding ?? 'as it is'}, kept by the browser and checked again by its tag`,
          first.status === 200 && first.headers['content-encoding'] === e.encoding && e.decode(first.body).equals(wasm) &&
          first.headers['cache-control'] === 'no-cache' && !!first.headers.etag && again.status === 304,
          `${first.status} ${JSON.stringify(first.headers)} then ${again.status}`);
  }

  // The program's code is asked for before its script has arrived (the
  // server holds the script back until then, or for 10 s at most), once, and
  // the page can be installed.
  let wasmAsked;
  const wasmSeen = new Promise((r) => { wasmAsked = r; });
  let wasmBeforeScript = false;
  const offline = await serveFolder(site, 0, {
    hold: (path) => {
      if (path.endsWith('/norza95.wasm')) wasmAsked();
      if (!path.endsWith('/norza95.js')) return null;
      return Promise.race([wasmSeen.then(() => { wasmBeforeScript = true; }), new Promise((r) => setTimeout(r, 10_000))]);
    },
  });
  page = await browser.newPage();
  try {
    await page.navigate(pageUrl(offline.url, { clock: '12:00:00' }));
    await settle(page);
    const fetches = await page.evaluate(
      `performance.getEntriesByType('resource').filter((e) => e.name.endsWith('/norza95.wasm')).length`);
    check('the program\'s code is fetched once, beside its script, not after it', wasmBeforeScript && fetches === 1,
          `asked before the script arrived: ${wasmBeforeScript}, fetched ${fetches} times`);
    const { installabilityErrors } = await page.send('Page.getInstallabilityErrors');
    check('the page can be installed', installabilityErrors.length === 0, JSON.stringify(installabilityErrors));

    // Once loaded, it plays without its server.
    const kept = await waitFor(page, `navigator.serviceWorker.ready.then(() => caches.open('norza95'))
      .then((c) => c.keys()).then((k) => k.length >= 6 && !!navigator.serviceWorker.controller && k.length)`,
      'the service worker to keep the files');
    await offline.close();
    await page.navigate(pageUrl(offline.url, { clock: '12:00:00' }));
    const s = await settle(page);
    const difference = compare('title-offline', desktopScreenshot(cases[0]), (await canvasPicture(page)).bytes);
    check('loaded once, the page plays without its server', s.state === 'running' && difference === '',
          `${kept} files kept, ${JSON.stringify(s)} ${difference}`);
  } finally {
    await page.close();
    await offline.close();
  }
}

// ---- parameters: the address's parameters in the page's words -------------------

async function parameters(browser, server) {
  const bad = [
    { params: { clock: '25:00:00' }, words: ['?clock=', 'HH:MM:SS', '"25:00:00"'] },
    { params: { scale: '0' }, words: ['?scale=', '1 to 16', '"0"'] },
    { params: { keys: '1{nosuch}' }, words: ['?keys=', '{nosuch}'] },
    { params: { keypad: 'all' }, words: ['?keypad=', 'digits', '"all"'] },
    { params: { colour: 'green', clock: '12:00:00' }, words: ['?colour='] },
  ];
  const page = await browser.newPage();
  try {
    for (const c of bad) {
      await page.navigate(pageUrl(server.url, c.params));
      await settleState(page, 'failed');
      const notice = await noticeOf(page);
      check(`${new URLSearchParams(c.params)} is told in the page's words`,
            c.words.every((w) => notice.includes(w)) && !notice.includes('--'), notice);
    }
    const loaded = page.navigation();
    await click(page, '#without-parameters');
    await loaded;
    const s = await settle(page);
    const search = await page.evaluate('location.search');
    check('"Start without them" starts the game without parameters', s.state === 'running' && search === '',
          `${search} ${JSON.stringify(s)}`);
  } finally {
    await page.close();
  }
}

// ---- sandbox: a machine where Chromium's sandbox cannot start ----------------

async function sandbox(_browser, server) {
  // A chromium that stops as Debian's does where no sandbox can start,
  // unless given --no-sandbox; tried as a user that is not root.
  const refusing = join(work, 'chromium-without-sandbox');
  writeFileSync(refusing, `#!/bin/sh
for a in "$@"; do [ "$a" = --no-sandbox ] && exec ${JSON.stringify(chromium)} "$@"; done
echo "[0104/000000.000000:FATAL:zygote_host_impl_linux.cc(128)] No usable sandbox! You need to install chromium-sandbox." >&2
exit 1
`, { mode: 0o755 });
  const browser = await launchChromium({ executable: refusing, root: false });
  try {
    const page = await browser.newPage();
    await page.navigate(pageUrl(server.url, { clock: '12:00:00' }));
    const s = await settle(page);
    check('where the sandbox cannot start, chromium runs without it and says so',
          s.state === 'running' && /--no-sandbox: its sandbox cannot start/.test(browser.sandboxNote), browser.sandboxNote);
    await page.close();
  } finally {
    await browser.close();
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

// ---- kept: the game kept in the browser's storage and continued -----------------

const keptGameKey = 'norza95:/persist/state/norza95/kept-game.record';

// The kept record as the program wrote it: its header's fields, the clock
// the game read at its start, and the codes of its keys.
async function keptRecord(page) {
  const text = await page.evaluate(`localStorage.getItem(${JSON.stringify(keptGameKey)})`);
  const lines = (text ?? '').split('\n').filter(Boolean).map((l) => l.split(' '));
  return { text, header: lines[0] ?? [], clock: lines.find((f) => f[1] === 'C')?.[3],
           keys: lines.filter((f) => f[1] === 'K').map((f) => String.fromCharCode(Number(f[3]))).join('') };
}

async function typeAndSettle(page, keys, s) {
  for (const k of keys) {
    await typeKey(page, keyEvents(k));
    s = await settle(page, s.keysRead);
  }
  return s;
}

async function kept(browser, server) {
  const first = '1110', more = '44';
  const plain = `${server.url}/index.html`;
  const page = await browser.newPage();
  try {
    // A game played on a plain page is kept as it goes.
    await page.navigate(plain);
    let s = await typeAndSettle(page, first, await settle(page));
    let record = await keptRecord(page);
    check('the game is kept in the storage as it goes', record.header[0] === 'norza95-record' &&
          record.keys === first && /^\d\d:\d\d:\d\d$/.test(record.clock ?? ''), record.text);
    const expected = desktopScreenshot({ name: 'kept', clock: record.clock, keys: first });

    // A reload continues it by itself, where it stood.
    const loaded = page.navigation();
    await page.send('Page.reload', {});
    await loaded;
    s = await settle(page);
    let difference = compare('kept-reloaded', expected, (await canvasPicture(page)).bytes);
    check('a reload continues the kept game by itself', difference === '' && s.keysRead === first.length,
          `${difference} ${JSON.stringify(s)}`);
    s = await typeAndSettle(page, more, s);
    record = await keptRecord(page);
    check('the continued game goes on being kept', record.keys === first + more, record.text);

    // A page opened anew offers to continue it or to start a new game.
    await page.navigate(plain);
    const offer = await noticeOf(page);
    check('a page opened with a game kept offers to continue it', offer.startsWith('A game is kept') &&
          await page.evaluate(`!!document.getElementById('continue-kept') && !!document.getElementById('new-game') &&
                               !window.Module.calledRun`), offer);
    await click(page, '#continue-kept');
    s = await settle(page);
    difference = compare('kept-continued', desktopScreenshot({ name: 'kept-more', clock: record.clock, keys: first + more }),
                         (await canvasPicture(page)).bytes);
    check('Continue goes on with the kept game', difference === '', difference);

    // New game starts one; the kept game gives way at its first key.
    await page.navigate(plain);
    await click(page, '#new-game');
    s = await settle(page);
    check('New game starts a new game', s.keysRead === 0 && (await keptRecord(page)).keys === first + more,
          JSON.stringify(s));
    await typeAndSettle(page, '1', s);
    record = await keptRecord(page);
    check("the new game's first key replaces the kept game", record.keys === '1', record.text);
  } finally {
    await page.close();
  }
}

const parts = { screens, typed, end, record, idle, layout, touch, notices, keys, a11y, loading, parameters, sandbox, kept };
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
console.log(browser.sandboxNote);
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
