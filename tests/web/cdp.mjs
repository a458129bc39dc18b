// A small client of Chromium's DevTools protocol over --remote-debugging-pipe
// (file descriptors 3 and 4, messages as JSON ending in a NUL byte): no
// WebSocket and no package needed. Starts Debian's chromium headless with a
// fresh profile in a temporary folder, removed again by close().
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export async function launchChromium({ executable = '/usr/bin/chromium', width = 1280, height = 800, extraArgs = [] } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'norza95-chromium-'));
  const args = [
    '--headless=new', '--remote-debugging-pipe', `--user-data-dir=${profile}`,
    '--no-first-run', '--no-default-browser-check', '--disable-extensions',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--disable-default-apps', '--disable-domain-reliability', '--metrics-recording-only',
    '--no-pings', '--mute-audio', '--hide-scrollbars', `--window-size=${width},${height}`,
    'about:blank',
  ];
  // Chromium refuses its sandbox to root.
  if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
  const child = spawn(executable, args, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr = (stderr + d).slice(-4000); });
  const toBrowser = child.stdio[3];
  const fromBrowser = child.stdio[4];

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
      // The next load of the page, whatever starts it.
      navigation() {
        return new Promise((resolve) => {
          const listener = (m) => {
            if (m.sessionId === sessionId && m.method === 'Page.loadEventFired') {
              listeners.delete(listener);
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
    };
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

  return { send, newPage, close, pid: child.pid };
}
