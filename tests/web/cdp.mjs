// A small client of Chromium's DevTools protocol over --remote-debugging-pipe
// (file descriptors 3 and 4, messages as JSON ending in a NUL byte): no
// WebSocket and no package needed. Starts Debian's chromium headless with a
// fresh profile in a temporary folder, removed again by close().
//
// Chromium's sandbox stays on where it can start. Root gets --no-sandbox
// (Chromium refuses its sandbox to root); so does a user whose machine
// offers neither user namespaces nor the setuid helper (Debian's
// chromium-sandbox), after a first start that says "No usable sandbox".
// The run's output tells which (sandboxNote).
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

// options.root stands for the user's being root or not (a test of the
// fallback); the other options are startChromium's.
export async function launchChromium(options = {}) {
  const root = options.root ?? (process.getuid && process.getuid() === 0);
  if (root) {
    const browser = await startChromium(options, true);
    browser.sandboxNote = 'chromium runs with --no-sandbox: the test runs as root';
    return browser;
  }
  try {
    const browser = await startChromium(options, false);
    browser.sandboxNote = 'chromium runs with its sandbox';
    return browser;
  } catch (e) {
    if (!/No usable sandbox|sandbox/i.test(String(e.message))) throw e;
    const browser = await startChromium(options, true);
    browser.sandboxNote = 'chromium runs with --no-sandbox: its sandbox cannot start here ' +
      '(no user namespaces and no setuid helper; Debian\'s chromium-sandbox package gives one)';
    return browser;
  }
}

async function startChromium({ executable = '/usr/bin/chromium', width = 1280, height = 800, extraArgs = [] }, noSandbox) {
  const profile = mkdtempSync(join(tmpdir(), 'norza95-chromium-'));
  const args = [
    '--headless=new', '--remote-debugging-pipe', `--user-data-dir=${profile}`,
    '--disable-gpu', '--disable-quic',
    '--no-first-run', '--no-default-browser-check', '--disable-extensions',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-default-apps', '--disable-domain-reliability', '--metrics-recording-only',
    '--no-pings', '--mute-audio', '--hide-scrollbars', `--window-size=${width},${height}`,
    ...extraArgs,
    'about:blank',
  ];
  if (noSandbox) args.unshift('--no-sandbox');
  const child = spawn(executable, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr = (stderr + d).slice(-4000); });
  const toBrowser = child.stdio[3];
  const fromBrowser = child.stdio[4];
  // A browser that stopped at once closes its pipes under the first message:
  // its exit, below, tells why.
  toBrowser.on('error', () => {});
  fromBrowser.on('error', () => {});

  let nextId = 1;
  const pending = new Map();
  const listeners = new Set();
  let buffer = Buffer.alloc(0);
  let exited = null;
  fromBrowser.on('data', (chunk) => {
    buffer = Buffer.concat([buffer, chunk]);
    let end;
    while ((end = buffer.indexOf(0)) >= 0) {
      const message = JSON.parse(buffer.subarray(0, end).toString('utf8'));
      buffer = buffer.subarray(end + 1);
      if (message.id !== undefined && pending.has(message.id)) {
        const { resolve, reject, method } = pending.get(message.id);
        pending.delete(message.id);
        if (message.error) reject(new Error(`${method}: ${message.error.message}`));
        else resolve(message.result);
      } else {
        for (const listener of listeners) listener(message);
      }
    }
  });
  child.on('exit', (code, signal) => {
    exited = `chromium exited (${code ?? signal})\n${stderr}`;
    for (const { reject } of pending.values()) reject(new Error(exited));
    pending.clear();
  });

  function send(method, params = {}, sessionId) {
    if (exited) return Promise.reject(new Error(exited));
    const id = nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      pending.set(id, { resolve, reject, method });
      toBrowser.write(JSON.stringify(message) + '\0');
    });
  }

  // One page (tab) with its own session.
  async function newPage() {
    const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
    const page = {
      send: (method, params) => send(method, params, sessionId),
      async evaluate(expression) {
        const { result, exceptionDetails } = await page.send('Runtime.evaluate',
          { expression, returnByValue: true, awaitPromise: true });
        if (exceptionDetails) throw new Error(`in the page: ${exceptionDetails.text} ${exceptionDetails.exception?.description ?? ''}`);
        return result.value;
      },
      // The next load of the page, whatever starts it, within seconds (a load
      // that never comes fails the test then, rather than at the test's own
      // time limit).
      navigation(seconds = 60) {
        return new Promise((resolve, reject) => {
          const timer = setTimeout(() => {
            listeners.delete(listener);
            reject(new Error(`the page did not load again within ${seconds} s`));
          }, seconds * 1000);
          const listener = (m) => {
            if (m.sessionId === sessionId && m.method === 'Page.loadEventFired') {
              listeners.delete(listener);
              clearTimeout(timer);
              resolve();
            }
          };
          listeners.add(listener);
        });
      },
      async navigate(url) {
        const loaded = page.navigation();
        const { errorText } = await page.send('Page.navigate', { url });
        if (errorText) throw new Error(`cannot load ${url}: ${errorText}`);
        await loaded;
      },
      close: () => send('Target.closeTarget', { targetId }),
      // The page's dialogs (the question before leaving a game), each
      // answered "leave" at once: their types, in order.
      dialogs: [],
      // Every protocol event of this page goes to listener(method, params)
      // until the function returned is called.
      on(listener) {
        const wrapped = (m) => { if (m.sessionId === sessionId && m.method) listener(m.method, m.params); };
        listeners.add(wrapped);
        return () => listeners.delete(wrapped);
      },
    };
    page.on((method, params) => {
      if (method !== 'Page.javascriptDialogOpening') return;
      page.dialogs.push(params.type);
      page.send('Page.handleJavaScriptDialog', { accept: true }).catch(() => {});
    });
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    // A headless page has no window to be focused in: let it act as if it had.
    await page.send('Emulation.setFocusEmulationEnabled', { enabled: true });
    return page;
  }

  async function close() {
    if (!exited) {
      try { await Promise.race([send('Browser.close'), new Promise((r) => setTimeout(r, 5000))]); } catch { /* gone */ }
      if (!exited) child.kill('SIGKILL');
    }
    await new Promise((r) => (exited ? r() : child.once('exit', r)));
    try { rmSync(profile, { recursive: true, force: true, maxRetries: 5 }); } catch { /* still in use */ }
  }

  // The browser answers once it has started; a browser that stopped instead
  // leaves its reason (its last output) in the error.
  try {
    await send('Browser.getVersion');
  } catch (e) {
    await close();
    throw e;
  }
  return { send, newPage, close, pid: child.pid };
}
