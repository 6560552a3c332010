// Serves the browser build's folder over HTTP: files only (no listings),
// nothing outside the folder, compressed for browsers that take gzip. Files
// named by their content's hash (peelrun.0123456789ab.wasm) may be kept by
// browsers for a year without asking again; every other file is asked about
// on each use and answered "304 Not Modified" while its ETag still holds.
//   node scripts/serve.mjs --root build-web/site [--host 127.0.0.1] [--port 8080]
// Port 0 takes any free port. The browser test imports serve() from here.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { resolve, sep, extname } from 'node:path';
import { gzipSync } from 'node:zlib';
import { createHash } from 'node:crypto';
import { pathToFileURL } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
};
// A name that carries its content's hash never changes what it holds.
export const hashedName = /\.[0-9a-f]{12}\.[a-z]+$/;
export function cacheControl(file) {
  return hashedName.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache';
}

const compressible = new Set(['.html', '.js', '.mjs', '.wasm', '.data', '.json', '.webmanifest', '.svg']);

// The file under root that a request path names, or null.
export function fileFor(root, urlPath) {
  let path;
  try {
    path = decodeURIComponent(urlPath.split('?')[0]);
  } catch {
    return null;
  }
  if (path.includes('\0') || !path.startsWith('/')) return null;
  if (path.split('/').some((part) => part === '..')) return null;
  if (path.endsWith('/')) path += 'index.html';
  const full = resolve(root, '.' + path);
  return full.startsWith(resolve(root) + sep) ? full : null;
}

export async function serve({ root, host = '127.0.0.1', port = 8080, log = () => {} }) {
  const cache = new Map(); // file -> { mtimeMs, body, gzip }
  const server = createServer(async (req, res) => {
    const send = (code, text) => {
      res.writeHead(code, { 'Content-Type': 'text/plain; charset=utf-8' });
      res.end(text + '\n');
    };
    if (req.method !== 'GET' && req.method !== 'HEAD') return send(405, 'only GET and HEAD');
    const file = fileFor(root, req.url);
    if (!file) return send(404, 'not found');
    let info;
    try {
      info = await stat(file);
    } catch {
      return send(404, 'not found');
    }
    if (!info.isFile()) return send(404, 'not found');
    let entry = cache.get(file);
    if (!entry || entry.mtimeMs !== info.mtimeMs) {
      const body = await readFile(file);
      const etag = '"' + createHash('sha256').update(body).digest('base64url').slice(0, 22) + '"';
      entry = { mtimeMs: info.mtimeMs, body, gzip: null, etag };
      cache.set(file, entry);
    }
    const ext = extname(file);
    const headers = {
      'Content-Type': types[ext] || 'application/octet-stream',
      'Cache-Control': cacheControl(file),
      'X-Content-Type-Options': 'nosniff',
    };
    const gzip = compressible.has(ext) && /\bgzip\b/.test(req.headers['accept-encoding'] || '');
    if (compressible.has(ext)) headers['Vary'] = 'Accept-Encoding';
    // The compressed body is another representation: its own tag.
    headers['ETag'] = gzip ? entry.etag.replace(/"$/, '-gz"') : entry.etag;
    const asked = (req.headers['if-none-match'] || '').split(',').map((t) => t.trim().replace(/^W\//, ''));
    if (asked.includes(headers['ETag']) || asked.includes('*')) {
      delete headers['Content-Type'];
      res.writeHead(304, headers);
      res.end();
      log(`${req.method} ${req.url} 304`);
      return;
    }
    let body = entry.body;
    if (gzip) {
      if (!entry.gzip) entry.gzip = gzipSync(entry.body, { level: 9 });
      body = entry.gzip;
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    res.writeHead(200, headers);
    res.end(req.method === 'HEAD' ? undefined : body);
    log(`${req.method} ${req.url} ${body.length}`);
  });
  await new Promise((done, fail) => {
    server.once('error', fail);
    server.listen(port, host, done);
  });
  const address = server.address();
  const shownHost = address.family === 'IPv6' ? `[${address.address}]` : address.address;
  return { server, url: `http://${shownHost}:${address.port}/` };
}

function parse(argv) {
  const options = { root: null, host: '127.0.0.1', port: 8080 };
  for (let i = 0; i < argv.length; i++) {
    const [name, inline] = argv[i].split(/=(.*)/s);
    const value = () => (inline !== undefined ? inline : argv[++i]);
    if (name === '--root') options.root = value();
    else if (name === '--host') options.host = value();
    else if (name === '--port') options.port = Number(value());
    else throw new Error(`unknown option '${argv[i]}'`);
  }
  if (!options.root) throw new Error('--root DIR is needed');
  if (!Number.isInteger(options.port) || options.port < 0 || options.port > 65535)
    throw new Error('--port: expected a port number from 0 to 65535');
  return options;
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  let options;
  try {
    options = parse(process.argv.slice(2));
  } catch (e) {
    console.error(`serve.mjs: ${e.message}`);
    process.exit(2);
  }
  const { url } = await serve(options);
  console.log(`Serving ${options.root} at ${url} (Ctrl+C stops)`);
}
