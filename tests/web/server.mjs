// A static file server for the web folder on 127.0.0.1, for the browser test
// and for playing locally. Serves only files inside the folder. A file's
// compressed copy beside it (FILE.br, FILE.gz: the build makes them) goes to
// the browsers that take it. Every answer can be kept by the browser and is
// checked again by its ETag before use (the files' names do not change from
// one build to the next), a 304 answering when nothing changed.
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { pathToFileURL } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.svg': 'image/svg+xml', '.png': 'image/png',
  '.css': 'text/css; charset=utf-8', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
};

const encodings = [['br', '.br'], ['gzip', '.gz']];

async function readIfFile(path) {
  try {
    if (!(await stat(path)).isFile()) return null;
    return await readFile(path);
  } catch {
    return null;
  }
}

// hold(path), when given, is awaited before a file is sent: a test uses it to
// keep the program back while it types. compressed: false sends every file
// as it is (the loading benchmark compares).
export function serveFolder(folder, port = 0, { hold, compressed = true } = {}) {
  const root = resolve(folder);
  const server = createServer(async (request, response) => {
    try {
      const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
      let file = normalize(join(root, path));
      if (file !== root && !file.startsWith(root + sep)) throw new Error('outside');
      if ((await stat(file)).isDirectory()) file = join(file, 'index.html');
      if (hold) await hold(path);
      const accepted = String(request.headers['accept-encoding'] ?? '');
      let body = null, encoding = null;
      for (const [name, suffix] of compressed ? encodings : []) {
        if (!new RegExp(`\\b${name}\\b`).test(accepted)) continue;
        body = await readIfFile(file + suffix);
        if (body) {
          encoding = name;
          break;
        }
      }
      body ??= await readFile(file);
      const tag = `"${createHash('sha1').update(body).digest('base64url')}${encoding ? '-' + encoding : ''}"`;
      const headers = {
        'Content-Type': types[extname(file)] ?? 'application/octet-stream',
        'Cache-Control': 'no-cache',
        ETag: tag,
        Vary: 'Accept-Encoding',
      };
      if (encoding) headers['Content-Encoding'] = encoding;
      if (request.headers['if-none-match'] === tag) {
        response.writeHead(304, headers);
        response.end();
        return;
      }
      headers['Content-Length'] = body.length;
      response.writeHead(200, headers);
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch {
      if (response.headersSent) return;
      response.writeHead(404, { 'Content-Type': 'text/plain' });
      response.end('not found\n');
    }
  });
  return new Promise((resolvePromise, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const { port: actual } = server.address();
      resolvePromise({
        url: `http://127.0.0.1:${actual}`,
        close: () => new Promise((r) => { server.closeAllConnections?.(); server.close(r); }),
      });
    });
  });
}

// node tests/web/server.mjs FOLDER [PORT]: serves until interrupted.
if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  const [folder, port = '8095'] = process.argv.slice(2);
  if (!folder) {
    console.error('usage: node server.mjs FOLDER [PORT]');
    process.exit(2);
  }
  const { url } = await serveFolder(folder, Number(port));
  console.log(`norza95 is at ${url}/ (Ctrl+C stops the server)`);
}
