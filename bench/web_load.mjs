// How soon the web page shows its first picture over a slow network:
// Debian's chromium, headless, with its network throttled to 10 Mbit/s both
// ways and 40 ms of latency, each load cold (no HTTP cache, no service
// worker), the page served by tests/web/server.mjs with and without the
// compressed copies the build makes.
//
//   node bench/web_load.mjs SITE [RUNS]
//
// For each load: the time from the start of the navigation to the first
// picture of the game (the canvas's second picture: the first is the black
// of the window opening) and to the black one, the median of RUNS loads
// (default 5).
import { launchChromium } from '../tests/web/cdp.mjs';
import { serveFolder } from '../tests/web/server.mjs';

const [site, runsText = '5'] = process.argv.slice(2);
if (!site) {
  console.error('usage: node bench/web_load.mjs SITE [RUNS]');
  process.exit(2);
}
const runs = Number(runsText);
const chromium = process.env.NORZA_CHROMIUM || '/usr/bin/chromium';
const kGoalMs = 600;

// Every picture the page puts on its canvas, with its time since the
// navigation began.
const recorder = `(() => {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  window.norzaPictures = [];
  CanvasRenderingContext2D.prototype.putImageData = function(...args) {
    window.norzaPictures.push(performance.now());
    return put.apply(this, args);
  };
})()`;

async function load(browser, url) {
  const page = await browser.newPage();
  try {
    await page.send('Network.enable');
    await page.send('Network.setCacheDisabled', { cacheDisabled: true });
    await page.send('Network.setBypassServiceWorker', { bypass: true });
    await page.send('Network.emulateNetworkConditions', {
      offline: false, latency: 40, downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8,
    });
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: recorder });
    await page.navigate(url);
    const start = Date.now();
    for (;;) {
      const pictures = await page.evaluate('window.norzaPictures');
      if (pictures.length >= 2) return { black: pictures[0], first: pictures[1] };
      if (Date.now() - start > 60_000) throw new Error('no picture after 60 s');
      await new Promise((r) => setTimeout(r, 50));
    }
  } finally {
    await page.close();
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const browser = await launchChromium({ executable: chromium });
console.log(`${browser.sandboxNote}; throttled to 10 Mbit/s, 40 ms latency; ${runs} cold loads each`);
try {
  for (const compressed of [true, false]) {
    const server = await serveFolder(site, 0, { compressed });
    try {
      const times = [];
      for (let i = 0; i < runs; ++i) times.push(await load(browser, `${server.url}/index.html?clock=12:00:00`));
      const first = median(times.map((t) => t.first));
      console.log(`${compressed ? 'compressed copies' : 'files as they are'}: first picture ${first.toFixed(0)} ms ` +
                  `(median; ${times.map((t) => t.first.toFixed(0)).join(', ')}), black canvas ` +
                  `${median(times.map((t) => t.black)).toFixed(0)} ms` +
                  (compressed ? `; goal ${kGoalMs} ms ${first <= kGoalMs ? 'met' : 'NOT met'}` : ''));
    } finally {
      await server.close();
    }
  }
} finally {
  await browser.close();
}
