// Writes FILE.gz (gzip -9) and FILE.br (brotli, best) beside each file named,
// for a web server that sends a file's compressed copy to the browsers that
// take it (tests/web/server.mjs does).
//
//   node tools/compress-site.mjs FOLDER FILE...
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';

const [folder, ...files] = process.argv.slice(2);
if (!folder || files.length === 0) {
  console.error('usage: node compress-site.mjs FOLDER FILE...');
  process.exit(2);
}
for (const name of files) {
  const path = join(folder, name);
  const bytes = readFileSync(path);
  writeFileSync(`${path}.gz`, gzipSync(bytes, { level: 9 }));
  writeFileSync(`${path}.br`, brotliCompressSync(bytes, {
    params: {
      [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
      [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
    },
  }));
}
