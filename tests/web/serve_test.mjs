// The page's server hands out files of its folder and nothing else.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gunzipSync } from 'node:zlib';
import { cacheControl, fileFor, serve } from '../../scripts/serve.mjs';

test('request paths name files inside the folder only', () => {
  const root = '/srv/site';
  const cases = [
    ['/', '/srv/site/index.html'],
    ['/peelrun.wasm', '/srv/site/peelrun.wasm'],
    ['/peelrun.js?v=2', '/srv/site/peelrun.js'],
    ['/a%20b.txt', '/srv/site/a b.txt'],
    ['/sub/', '/srv/site/sub/index.html'],
    ['/../etc/passwd', null],
    ['/%2e%2e/etc/passwd', null],
    ['/sub/%2E%2E/%2E%2E/x', null],
    ['/a%00b', null],
    ['/%zz', null],
    ['relative', null],
    ['//etc/passwd', '/srv/site/etc/passwd'],
  ];
  for (const [path, want] of cases) assert.equal(fileFor(root, path), want, path);
});

test('files are served typed and compressed, folders and other methods are not', async () => {
  const root = mkdtempSync(join(tmpdir(), 'peelrun-serve-'));
  mkdirSync(join(root, 'folder'));
  writeFileSync(join(root, 'peelrun.wasm'), Buffer.from([0, 97, 115, 109, 1, 0, 0, 0]));
  writeFileSync(join(root, 'index.html'), '<!doctype html>');
  const { server, url } = await serve({ root, port: 0 });
  try {
    let r = await fetch(url + 'peelrun.wasm');
    assert.equal(r.status, 200);
    assert.equal(r.headers.get('content-type'), 'application/wasm');
    assert.deepEqual([...new Uint8Array(await r.arrayBuffer())], [0, 97, 115, 109, 1, 0, 0, 0]);
    r = await fetch(url, { headers: { 'Accept-Encoding': 'identity' } });
    assert.equal(await r.text(), '<!doctype html>');
    r = await fetch(url + 'folder');
    assert.equal(r.status, 404);
    r = await fetch(url + 'missing.js');
    assert.equal(r.status, 404);
    r = await fetch(url + 'index.html', { method: 'POST' });
    assert.equal(r.status, 405);
    // node's fetch undoes the gzip itself: ask the raw way.
    const raw = await new Promise((done, fail) => {
      import('node:http').then(({ get }) =>
        get(url + 'index.html', { headers: { 'Accept-Encoding': 'gzip' } }, (res) => {
          const parts = [];
          res.on('data', (d) => parts.push(d));
          res.on('end', () => done({ encoding: res.headers['content-encoding'], body: Buffer.concat(parts) }));
        }).on('error', fail));
    });
    assert.equal(raw.encoding, 'gzip');
    assert.equal(gunzipSync(raw.body).toString(), '<!doctype html>');
  } finally {
    server.close();
    rmSync(root, { recursive: true, force: true });
  }
});

test('hashed names are kept for good, the rest is asked about every time', () => {
  const cases = [
    ['/srv/site/peelrun.0123456789ab.wasm', 'public, max-age=31536000, immutable'],
    ['/srv/site/peelrun.0123456789ab.js', 'public, max-age=31536000, immutable'],
    ['/srv/site/index.html', 'no-cache'],
    ['/srv/site/sw.js', 'no-cache'],
    ['/srv/site/peelrun.wasm', 'no-cache'],
    ['/srv/site/peelrun.0123.wasm', 'no-cache'], // too short to be a content hash
  ];
  for (const [file, want] of cases) assert.equal(cacheControl(file), want, file);
});

test('a file asked for again with its tag is answered 304, a changed one in full', async () => {
  const root = mkdtempSync(join(tmpdir(), 'peelrun-serve-'));
  writeFileSync(join(root, 'index.html'), '<!doctype html>one');
  const { server, url } = await serve({ root, port: 0 });
  try {
    const plain = { 'Accept-Encoding': 'identity' };
    let r = await fetch(url + 'index.html', { headers: plain });
    const tag = r.headers.get('etag');
    assert.ok(tag, 'an ETag is sent');
    assert.equal(r.headers.get('cache-control'), 'no-cache');
    r = await fetch(url + 'index.html', { headers: { ...plain, 'If-None-Match': tag } });
    assert.equal(r.status, 304);
    assert.equal(await r.text(), '');
    // The gzip body is another representation with a tag of its own.
    r = await fetch(url + 'index.html', { headers: { 'Accept-Encoding': 'gzip', 'If-None-Match': tag } });
    assert.equal(r.status, 200);
    assert.notEqual(r.headers.get('etag'), tag);
    // A new build of the page: the old tag no longer holds.
    await new Promise((done) => setTimeout(done, 20));
    writeFileSync(join(root, 'index.html'), '<!doctype html>two');
    r = await fetch(url + 'index.html', { headers: { ...plain, 'If-None-Match': tag } });
    assert.equal(r.status, 200);
    assert.equal(await r.text(), '<!doctype html>two');
  } finally {
    server.close();
    rmSync(root, { recursive: true, force: true });
  }
});
