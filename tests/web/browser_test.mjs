// The browser build played in headless Chromium as on a phone (393 x 851 CSS
// pixels at 2.75, touch only): level 1 won from its committed winning script
// through touches on the canvas while the browser's storage is full, the
// progress stored once there is room again and found after a reload; idle
// frames with no file-system work; a write that never ends given up on and
// tried again; a lost WebGL context made again; the page hidden mid-run; a
// start with the server stopped; a new build taking over; a browser with no
// IndexedDB; the phone on its side; two tabs playing at once. Needs a
// built build-web/site (scripts/web.sh --build-only) and Chromium: on PATH as
// chromium, or named by PEELRUN_CHROMIUM.
//   node --test tests/web/browser_test.mjs
// PEELRUN_WEB_OUT names the folder for the screenshots (default build-web/test).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../../scripts/serve.mjs';
import { launch, phone } from './chromium.mjs';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const site = join(repo, 'build-web/site');
const out = resolve(process.env.PEELRUN_WEB_OUT || join(repo, 'build-web/test'));
const replay = JSON.parse(readFileSync(join(repo, 'assets/replays/level1.json'), 'utf8'));
// The size the scripts were recorded at (the desktop window's default).
const scriptScreen = replay.screen || [540, 960];
const viewport = phone.viewport;
// The browser steps at the script's own frame length, as a replay on the desktop.
const frameLength = String(replay.frameLength || 1 / 60);
const playFrame = 150; // a frame of the run to take a picture of

// The script's mouse events as actions keyed by frame, in file order.
// Positions are pixels from the bottom-left corner of the script's screen.
function timeline(script) {
  const actions = new Map();
  const at = (frame) => {
    if (!actions.has(frame)) actions.set(frame, []);
    return actions.get(frame);
  };
  for (const e of script.events) {
    assert.ok(Number.isInteger(e.frame), 'the replay is keyed by frame');
    if (e.type === 'mouseMove' && e.position) at(e.frame).push({ move: e.position });
    else if (e.type === 'mouseButton' && e.button === 0) {
      if (e.action === 'press') {
        at(e.frame).push({ down: true });
        at(e.frame + (e.frames || 1)).push({ down: false });
      } else at(e.frame).push({ down: e.action === 'down' });
    } else assert.fail(`the level 1 replay holds an event this test does not play: ${JSON.stringify(e)}`);
  }
  return [...actions.entries()].sort((a, b) => a[0] - b[0]);
}

// Where a script position lands on the canvas, in the page's CSS pixels.
function toClient([x, y]) {
  const cx = (x / scriptScreen[0]) * viewport.width;
  const cy = viewport.height - (y / scriptScreen[1]) * viewport.height;
  const clamp = (v, max) => Math.min(Math.max(v, 1), max - 2);
  return [clamp(cx, viewport.width), clamp(cy, viewport.height)];
}

// One finger on the screen, through the browser's own touch input.
function finger(cdp) {
  return {
    down: ([x, y]) => cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] }),
    up: () => cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }),
  };
}

// Distinct colours of a PNG and its pixels, read by the page (it decodes
// PNGs); `points` (CSS pixels of the page) name pixels to return as [r, g, b].
async function pixels(page, png, points = []) {
  return page.evaluate(async ({ data, points }) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    await image.decode();
    const c = document.createElement('canvas');
    c.width = image.width;
    c.height = image.height;
    const g = c.getContext('2d');
    g.drawImage(image, 0, 0);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    const sample = [];
    for (let i = 0; i < px.length; i += 4 * 7) {
      seen.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
      sample.push(px[i], px[i + 1], px[i + 2]);
    }
    const k = image.width / window.innerWidth;
    const at = points.map(([x, y]) => [...g.getImageData(Math.round(x * k), Math.round(y * k), 1, 1).data.slice(0, 3)]);
    return { colours: seen.size, sample, at };
  }, { data: png.toString('base64'), points });
}

async function shoot(page, name, points = []) {
  const png = await page.screenshot({ path: join(out, name) });
  const p = await pixels(page, png, points);
  assert.ok(p.colours > 64, `${name} shows only ${p.colours} colours: the canvas looks blank`);
  return p;
}

// Mean difference of two same-sized screenshots, 0 to 255 per channel.
function difference(a, b) {
  assert.equal(a.sample.length, b.sample.length, 'the screenshots are of one size');
  let sum = 0;
  for (let i = 0; i < a.sample.length; i++) sum += Math.abs(a.sample[i] - b.sample[i]);
  return sum / a.sample.length;
}

const status = (page) => page.evaluate(() => window.peelrun.status());

// The page's own folder in its file system.
const folder = '/home/web_user/.local/share/peelrun';

// Counts the page's calls into its file system from here on (every
// operation the program's file calls reach), and its vibrations.
async function countCalls(page) {
  await page.evaluate(() => {
    if (window.fsCalls) return;
    window.fsCalls = {};
    for (const name of ['open', 'close', 'read', 'write', 'readdir', 'stat', 'lstat', 'rename', 'unlink',
      'mknod', 'truncate', 'ftruncate', 'llseek', 'readFile', 'writeFile']) {
      const real = FS[name];
      FS[name] = function (...args) {
        window.fsCalls[name] = (window.fsCalls[name] || 0) + 1;
        return real.apply(this, args);
      };
    }
  });
  return page.evaluate(() => ({ fs: { ...window.fsCalls }, vibrations: (window.vibrations || []).length }));
}

// The phone's CPU made `rate` times slower (1: as it is).
const throttle = (cdp, rate) => cdp.send('Emulation.setCPUThrottlingRate', { rate });

// Counts the page's IndexedDB write transactions, and can make every one
// of them hang as a browser that never answers does.
function watchWrites() {
  window.readwrites = 0;
  window.hangWrites = false;
  const real = IDBDatabase.prototype.transaction;
  IDBDatabase.prototype.transaction = function (names, mode, ...rest) {
    if (mode !== 'readwrite') return real.call(this, names, mode, ...rest);
    window.readwrites++;
    if (!window.hangWrites) return real.call(this, names, mode, ...rest);
    const request = () => ({});
    return { objectStore: () => ({ getAllKeys: request, getAll: request, put() {}, delete() {} }), abort() {} };
  };
}

// Polls the game's status until `predicate` holds. Fails after `timeout` ms,
// or, with `stall`, only once the frames stop advancing for that long (a slow
// machine still gets through a long stretch of the script).
async function waitFor(page, what, predicate, { timeout = 120000, stall = 0 } = {}) {
  let since = Date.now();
  let frame = -1;
  for (;;) {
    const s = await status(page);
    if (predicate(s)) return s;
    if (stall && s.frame !== frame) {
      frame = s.frame;
      since = Date.now();
    }
    if (Date.now() - since > (stall || timeout))
      assert.fail(`timed out waiting for ${what}; the game reports ${JSON.stringify(s)}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

// Lets the held game run until `frame` frames have run, and holds it there.
async function runTo(page, frame) {
  await page.evaluate((f) => window.peelrun.holdAt(f), frame);
  return waitFor(page, `frame ${frame}`, (s) => s.frame >= frame, { stall: 60000 });
}

// Plays level 1 from its script by touch on a page opened held before the
// script's first event, to the tap on NEXT; `shots` names screenshots to take.
async function playLevel1(page, cdp, shots = {}, { beforeNext = null } = {}) {
  const plan = timeline(replay);
  const touch = finger(cdp);
  const nextTap = plan.filter(([, actions]) => actions.some((a) => a.move)).pop()[0];
  let at = toClient([0, 0]); // where the script's pointer starts
  let shotInPlay = !shots.play;
  const seen = {};
  for (const [frame, actions] of plan) {
    if (!shotInPlay && frame > playFrame) {
      await runTo(page, playFrame);
      seen.play = await shoot(page, shots.play);
      shotInPlay = true;
    }
    const before = await runTo(page, frame - 1);
    if (frame === nextTap) {
      assert.ok(before.won, `the win panel shows before NEXT is tapped: ${JSON.stringify(before)}`);
      if (shots.win) seen.win = await shoot(page, shots.win);
      if (beforeNext) await beforeNext();
    }
    for (const a of actions) {
      if (a.move) at = toClient(a.move);
      else if (a.down) await touch.down(at);
      else await touch.up();
    }
    if (frame === plan[0][0]) {
      const s = await runTo(page, frame);
      assert.ok(s.timeScale > 0, 'the first touch starts the run');
    }
  }
  await page.evaluate(() => window.peelrun.holdAt(0));
  await waitFor(page, 'level 2', (x) => x.scene === 'scenes/level2.json');
  return seen;
}

// A page of the site held before the script's first event.
// One drawing-buffer pixel per CSS pixel: software WebGL draws a phone's full
// density slowly, and the test is about the game, not the pixels.
const heldUrl = (url) => `${url}?dt=${frameLength}&ratio=1&hold=${timeline(replay)[0][0] - 1}`;

async function openHeld(page, url) {
  await page.goto(heldUrl(url));
  return waitFor(page, 'the first frames', (x) => x.frame >= timeline(replay)[0][0] - 1);
}

// A full storage: each put of the page's IndexedDB writes is refused with
// the browser's own error for it, which aborts the write's transaction.
async function setStorageFull(page, full) {
  await page.evaluate((f) => {
    if (!window.realPut) {
      window.realPut = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (...args) {
        if (window.storageFull) throw new DOMException('the quota is used up', 'QuotaExceededError');
        return window.realPut.apply(this, args);
      };
    }
    window.storageFull = f;
  }, full);
}

// The page as though the player switched away and back: the browser's
// visibility as the page reads it, and its event.
async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

test('the game on a phone in headless Chromium', { timeout: 15 * 60 * 1000 }, async (t) => {
  mkdirSync(out, { recursive: true });
  let { server, url } = await serve({ root: site, port: 0 });
  const browser = await launch({ device: phone });
  const { context, page } = browser;
  const cdp = await context.newCDPSession(page);
  const lines = [];
  const listen = (p, name) => {
    p.on('console', (m) => lines.push(`${name}: ${m.text()}`));
    p.on('pageerror', (e) => lines.push(`${name}: ERROR: page: ${e.message}`));
  };
  listen(page, 'phone');
  const report = {};
  const servers = [server];
  try {
    await t.test('a full storage: level 1 is won by touch, the page says progress is not saved', async () => {
      // The phone's vibrator, as the game asks for it.
      await page.addInitScript(() => {
        window.vibrations = [];
        const real = navigator.vibrate ? navigator.vibrate.bind(navigator) : () => false;
        navigator.vibrate = (ms) => {
          window.vibrations.push({ ms, active: navigator.userActivation.hasBeenActive });
          return real(ms);
        };
      });
      await openHeld(page, url);
      let s = await waitFor(page, 'the start to be stored', (x) => x.stored);
      assert.equal(s.scene, 'scenes/level1.json', 'a fresh browser starts at level 1');
      assert.equal(s.timeScale, 0, 'the level waits for the first touch');
      report.firstFrameMs = await page.evaluate(() => window.peelrun.times.firstFrame - window.peelrun.times.start);
      // The loading bar counted every file the game downloads, the program among them, to the end.
      const download = await page.evaluate(() => window.peelrun.download());
      const files = readdirSync(site).filter((n) => /^(peelrun\.[0-9a-f]{12}\.(js|wasm)|game(-data)?\.[0-9a-f]{12}\.(js|data))$/.test(n));
      assert.deepEqual(Object.keys(download.files).sort(), files.sort(), 'the bar counts the scripts, the program and the data');
      for (const f of files) assert.equal(download.files[f], statSync(join(site, f)).size, `all of ${f} is counted`);
      assert.equal(download.total, files.reduce((sum, f) => sum + statSync(join(site, f)).size, 0));
      assert.equal(parseFloat(download.bar), 100, 'the bar is full');
      // The storage is full from here on: every write the page commits is
      // refused as a full browser refuses it. (Chromium's quota override
      // lets small writes through at times, so the refusal is made here.)
      await setStorageFull(page, true);
      const seen = await playLevel1(page, cdp, { play: 'level1-play.png', win: 'level1-win.png' });
      report.playColours = seen.play.colours;
      s = await waitFor(page, 'the failed write', (x) => !x.keeping);
      assert.equal(s.level, 2, 'the progress is kept in memory');
      assert.ok(s.coins > 0, 'level 1 pays coins');
      report.levelCoins = s.coins;
      const notices = await page.evaluate(() => window.peelrun.notices);
      assert.equal(notices.length, 1, `the page says it once: ${JSON.stringify(notices)}`);
      assert.match(notices[0], /not being saved/);
      assert.ok(await page.isVisible('#notice'), 'the notice is on the screen');
      const vibrations = await page.evaluate(() => window.vibrations);
      assert.ok(vibrations.length > 0, 'the run vibrates the phone');
      assert.ok(vibrations.every((v) => v.active), 'never before the first gesture');
      assert.deepEqual(lines.filter((l) => /vibrate/i.test(l)), [], 'the browser never complains of it');
    });

    await t.test('with room again the progress is stored, and a reload finds it', async () => {
      await setStorageFull(page, false);
      const s = await waitFor(page, 'the write to go through', (x) => x.keeping && x.stored, { timeout: 20000 });
      assert.equal(s.level, 2);
      assert.match((await page.evaluate(() => window.peelrun.notices)).at(-1), /saved again/);
      await openHeld(page, url);
      const r = await status(page);
      assert.equal(r.level, 2, 'NEXT stored level 2');
      assert.equal(r.scene, 'scenes/level2.json');
    });

    await t.test('frames that ask for nothing do no file-system work and never vibrate', async () => {
      await openHeld(page, url);
      const start = (await status(page)).frame;
      const before = await countCalls(page);
      await runTo(page, start + 60);
      const after = await countCalls(page);
      assert.deepEqual(after.fs, before.fs, 'no file-system call in 60 frames of a level waiting for its press');
      assert.equal(after.vibrations, before.vibrations, 'no vibration either');
    });

    await t.test('a write the browser never ends is seen, and tried again until one goes through', async () => {
      const slow = await context.newPage();
      listen(slow, 'slow');
      const slowCdp = await context.newCDPSession(slow);
      await slow.addInitScript(watchWrites);
      await openHeld(slow, url);
      await waitFor(slow, 'the start to be stored', (x) => x.stored);
      await throttle(slowCdp, 4);
      try {
        // A file of the player's folder changes while every write hangs.
        await slow.evaluate((dir) => {
          window.hangWrites = true;
          FS.writeFile(dir + '/probe.txt', 'kept');
        }, folder);
        await slow.evaluate(() => window.peelrun.holdAt(1e9));
        let s = await waitFor(slow, 'the hung write to be given up', (x) => x.abandonedWrites > 0, { timeout: 60000 });
        assert.equal(s.keeping, false, 'the page knows progress is not being kept');
        assert.match((await slow.evaluate(() => window.peelrun.notices))[0], /not being saved/);
        await slow.evaluate(() => { window.hangWrites = false; });
        s = await waitFor(slow, 'a write to go through', (x) => x.keeping && x.stored, { timeout: 60000 });
        const kept = await slow.evaluate((dir) => new Promise((done, fail) => {
          const open = indexedDB.open('peelrun', 1);
          open.onerror = () => fail(open.error);
          open.onsuccess = () => {
            const get = open.result.transaction('files').objectStore('files').get(dir + '/probe.txt');
            get.onsuccess = () => { open.result.close(); done(get.result ? new TextDecoder().decode(get.result) : null); };
            get.onerror = () => fail(get.error);
          };
        }), folder);
        assert.equal(kept, 'kept', 'the change made while the writes hung is stored');
      } finally {
        await throttle(slowCdp, 1);
        await slow.close();
      }
    });

    await t.test('a lost WebGL context pauses the game and is made again on restore', async () => {
      await openHeld(page, url);
      const before = await runTo(page, 80);
      const shot = await shoot(page, 'context-before.png');
      await page.evaluate(() => {
        const gl = document.getElementById('canvas').getContext('webgl2');
        window.loseContext = gl.getExtension('WEBGL_lose_context');
        window.loseContext.loseContext();
      });
      await page.waitForSelector('#graphics', { state: 'visible' });
      await page.evaluate(() => window.peelrun.holdAt(90));
      await new Promise((r) => setTimeout(r, 500));
      assert.equal((await status(page)).frame, before.frame, 'no frame runs without the context');
      await page.evaluate(() => window.loseContext.restoreContext());
      await page.waitForSelector('#graphics', { state: 'hidden' });
      await runTo(page, 90);
      const again = await shoot(page, 'context-restored.png');
      const diff = difference(shot, again);
      assert.ok(diff < 6, `the restored scene looks like the one before (mean difference ${diff.toFixed(2)})`);
      report.contextDifference = diff;
    });

    await t.test('hiding the page mid-run pauses it and lets go of the finger', async () => {
      await openHeld(page, url);
      const touch = finger(cdp);
      await touch.down(toClient([0, 0]));
      try {
        let s = await runTo(page, 40);
        assert.ok(s.timeScale > 0 && s.pressed, `the run is on: ${JSON.stringify(s)}`);
        const audio = () => page.evaluate(() =>
          typeof AL === 'object' && AL.contexts ? Object.values(AL.contexts).map((c) => c.audioCtx.state) : []);
        const playing = (await audio()).includes('running');
        await setHidden(page, true);
        await runTo(page, 42);
        if (playing) await page.waitForFunction(() => !Object.values(AL.contexts).some((c) => c.audioCtx.state === 'running'));
        await setHidden(page, false);
        s = await runTo(page, 45);
        assert.ok(s.paused, `the pause panel is up on return: ${JSON.stringify(s)}`);
        assert.equal(s.timeScale, 0);
        assert.equal(s.pressed, false, 'the finger was let go');
        if (playing) await page.waitForFunction(() => Object.values(AL.contexts).some((c) => c.audioCtx.state === 'running'));
        report.soundChecked = playing;
        await shoot(page, 'hidden-paused.png');
      } finally {
        await touch.up();
      }
    });

    await t.test('after one visit the page starts and plays with the server stopped', async () => {
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.goto(url); // the worker now controls the page
      await page.waitForFunction(() => navigator.serviceWorker.controller);
      server.closeAllConnections();
      await new Promise((r) => server.close(r));
      await assert.rejects(fetch(url), 'the server is gone');
      await openHeld(page, url);
      const touch = finger(cdp);
      await touch.down(toClient([0, 0]));
      const s = await runTo(page, 40);
      await touch.up();
      assert.equal(s.scene, 'scenes/level2.json');
      assert.ok(s.timeScale > 0, 'the touch starts the run');
    });

    ({ server, url } = await serve({ root: site, port: 0 }));
    servers.push(server);

    await t.test('a browser without IndexedDB starts and plays, and says progress is not kept', async () => {
      const bare = await context.newPage();
      listen(bare, 'bare');
      await bare.addInitScript(() => {
        Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true });
      });
      const bareCdp = await context.newCDPSession(bare);
      await openHeld(bare, url);
      const touch = finger(bareCdp);
      await touch.down(toClient([0, 0]));
      const s = await runTo(bare, 40);
      await touch.up();
      assert.ok(s.timeScale > 0, 'the touch starts the run');
      assert.equal(s.keeping, false);
      assert.match((await bare.evaluate(() => window.peelrun.notices))[0], /not being saved/);
      await bare.close();
    });

    await t.test('progress stored by the build before this one is taken over', async () => {
      const { server: other, url: otherUrl } = await serve({ root: site, port: 0 });
      servers.push(other);
      const old = await context.newPage();
      listen(old, 'old');
      // The older build kept the folder in the file-system layer's database,
      // named after the folder, one entry per path.
      await old.goto(otherUrl + 'manifest.webmanifest');
      await old.evaluate(() => new Promise((done, fail) => {
        const folder = '/home/web_user/.local/share/peelrun';
        const open = indexedDB.open(folder, 21);
        open.onupgradeneeded = () => open.result.createObjectStore('FILE_DATA');
        open.onerror = () => fail(open.error);
        open.onsuccess = () => {
          const tx = open.result.transaction('FILE_DATA', 'readwrite');
          const text = new TextEncoder().encode('{"coins": 17, "level": 3, "levelnumber": 3}');
          tx.objectStore('FILE_DATA').put({ timestamp: new Date(), mode: 33206, contents: text }, folder + '/settings.json');
          tx.oncomplete = () => { open.result.close(); done(); };
          tx.onabort = () => fail(tx.error);
        };
      }));
      await old.goto(otherUrl + '?ratio=0.5&hold=5');
      const s = await waitFor(old, 'the stored level', (x) => x.frame >= 5 && x.stored);
      assert.equal(s.scene, 'scenes/level3.json');
      assert.equal(s.coins, 17);
      await old.evaluate(() => new Promise((done) => {
        const gone = indexedDB.deleteDatabase('/home/web_user/.local/share/peelrun');
        gone.onsuccess = gone.onerror = gone.onblocked = () => done();
      }));
      await old.goto(otherUrl + '?ratio=0.5&hold=5');
      const again = await waitFor(old, 'the level again', (x) => x.frame >= 5);
      assert.equal(again.scene, 'scenes/level3.json', 'stored the new way too');
      await old.close();
    });

    await t.test('a new build replaces the old one on the next visit, offline too', async () => {
      // A copy of the site, served on its own address, then "rebuilt": a
      // new page and a new worker version, as any change of a build makes.
      const copy = mkdtempSync(join(tmpdir(), 'peelrun-site-'));
      cpSync(site, copy, { recursive: true });
      const { server: host, url: hostUrl } = await serve({ root: copy, port: 0 });
      servers.push(host);
      const visitor = await context.newPage();
      listen(visitor, 'update');
      try {
        await visitor.goto(`${hostUrl}?ratio=0.5&hold=3`);
        await visitor.evaluate(() => navigator.serviceWorker.ready);
        const before = await visitor.evaluate(() => caches.keys());
        const worker = readFileSync(join(copy, 'sw.js'), 'utf8');
        const old = JSON.parse(worker.match(/const VERSION = ("[^"]*")/)[1]);
        assert.deepEqual(before, [old], 'the first visit keeps its version');
        writeFileSync(join(copy, 'sw.js'), worker.replace(old, old + '-next'));
        writeFileSync(join(copy, 'index.html'),
          readFileSync(join(copy, 'index.html'), 'utf8').replace('<title>', '<meta name="build" content="next"><title>'));
        // The next visit gets the new page from the network and installs the new worker.
        await visitor.goto(`${hostUrl}?ratio=0.5&hold=3`);
        assert.equal(await visitor.evaluate(() => document.querySelector('meta[name=build]')?.content), 'next');
        const since = Date.now();
        for (;;) {
          const kept = await visitor.evaluate(() => caches.keys());
          if (kept.length === 1 && kept[0] === old + '-next') break;
          assert.ok(Date.now() - since < 60000, `the new worker takes over: the caches are ${JSON.stringify(kept)}`);
          await new Promise((r) => setTimeout(r, 100));
        }
        // With the server gone the new version starts the game.
        host.closeAllConnections();
        await new Promise((r) => host.close(r));
        await visitor.goto(`${hostUrl}?ratio=0.5&hold=3`);
        assert.equal(await visitor.evaluate(() => document.querySelector('meta[name=build]')?.content), 'next',
          'offline, the kept page is the new one');
        await waitFor(visitor, 'the game', (x) => x.frame >= 3);
      } finally {
        await visitor.close();
        rmSync(copy, { recursive: true, force: true });
      }
    });

    await t.test("the kit's demo scenes have a page of their own", async () => {
      const kit = await context.newPage();
      listen(kit, 'kit');
      await kit.goto(`${url}kit.html?ratio=1&hold=30`);
      const s = await waitFor(kit, 'the kit playground', (x) => x.frame >= 30);
      assert.equal(s.scene, 'scenes/kit-playground.json');
      await shoot(kit, 'kit-playground.png');
      await kit.close();
    });

    await t.test('a phone on its side: the game in the middle, its UI readable, clear of the notch', async () => {
      const side = await context.newPage();
      listen(side, 'landscape');
      await side.setViewportSize({ width: viewport.height, height: viewport.width });
      const sideCdp = await context.newCDPSession(side);
      // A notch on the left, the home bar below.
      const inset = { top: 0, left: 48, right: 0, bottom: 21 };
      await sideCdp.send('Emulation.setSafeAreaInsetsOverride', { insets: inset });
      await side.goto(`${url}?hold=20`);
      const s = await waitFor(side, 'the first frames', (x) => x.frame >= 20);
      const box = await side.evaluate(() => {
        const c = document.getElementById('canvas');
        const r = c.getBoundingClientRect();
        return { left: r.left, top: r.top, width: r.width, height: r.height, pixels: c.width };
      });
      assert.deepEqual([box.left, box.top, box.width, box.height],
        [inset.left, inset.top, viewport.height - inset.left - inset.right, viewport.width - inset.top - inset.bottom],
        'the canvas fills the safe area, clear of the notch and the home bar');
      // The UI's body text is 56 units tall.
      const cssPerUnit = (s.uiScale * box.width) / box.pixels;
      assert.ok(56 * cssPerUnit >= 14, `body text is ${(56 * cssPerUnit).toFixed(1)} CSS px`);
      report.landscapeText = 56 * cssPerUnit;
      // Black beside the 9:16 view, the scene in the middle (at half height).
      const y = box.top + box.height / 2;
      const row = (await shoot(side, 'landscape.png', [[box.left + 20, y], [box.left + box.width / 2, y],
        [box.left + box.width - 20, y]])).at;
      assert.deepEqual(row[0], [0, 0, 0], 'black on the left of the view');
      assert.deepEqual(row[2], [0, 0, 0], 'black on the right of the view');
      assert.notDeepEqual(row[1], [0, 0, 0], 'the scene in the middle');
      await side.close();
    });

    await t.test('two tabs playing at once never take progress back', async () => {
      // A fresh site (another port): both tabs start at level 1 and win it,
      // at once, each from its own copy of the progress.
      const tabs = [];
      for (const name of ['first', 'second']) {
        const tab = await context.newPage();
        listen(tab, name);
        await tab.addInitScript(watchWrites);
        tabs.push({ page: tab, cdp: await context.newCDPSession(tab) });
      }
      const small = `${url}?dt=${frameLength}&ratio=0.5&hold=${timeline(replay)[0][0] - 1}`;
      for (const tab of tabs) {
        await tab.page.goto(small);
        await waitFor(tab.page, 'the first frames', (x) => x.frame >= timeline(replay)[0][0] - 1);
      }
      // Both wins are stored, and each joined by the other tab, on a phone
      // four times slower than this machine.
      await Promise.all(tabs.map((tab) => playLevel1(tab.page, tab.cdp, {}, { beforeNext: () => throttle(tab.cdp, 4) })));
      // Held where they are (level 2 begun), so that only the storage acts.
      await Promise.all(tabs.map((tab) => tab.page.evaluate(() => window.peelrun.holdAt(window.peelrun.status().frame + 1))));
      const ends = await Promise.all(tabs.map((tab) => waitFor(tab.page, 'the win stored', (x) => x.stored)));
      // The joins end: a join that changes nothing stores nothing and tells
      // no one, so the tabs soon stop writing (each write is counted).
      const writes = () => Promise.all(tabs.map((tab) => tab.page.evaluate(() => window.readwrites)));
      const since = Date.now();
      for (let last = await writes(), quiet = Date.now(); Date.now() - quiet < 3000;) {
        await new Promise((r) => setTimeout(r, 250));
        const now = await writes();
        if (now.join() !== last.join()) [last, quiet] = [now, Date.now()];
        assert.ok(Date.now() - since < 60000, `the tabs keep each other writing: ${now} writes`);
      }
      for (const tab of tabs) assert.ok((await status(tab.page)).stored, 'both tabs are stored');
      await Promise.all(tabs.map((tab) => throttle(tab.cdp, 1)));
      const check = await context.newPage();
      await check.goto(url + '?ratio=0.5&hold=5');
      const stored = await waitFor(check, 'a third tab', (x) => x.frame >= 5);
      assert.equal(stored.level, 2, 'level 1 won in two tabs leads to level 2, not back and not past it');
      assert.equal(stored.coins, 2 * report.levelCoins, `the coins of both wins are kept: ${JSON.stringify(ends)}`);
      const events = await check.evaluate((file) => FS.readFile(file, { encoding: 'utf8' }), `${folder}/analytics.jsonl`);
      const wins = events.split('\n').filter((l) => /"status":"complete"/.test(l));
      assert.equal(wins.length, 2, `the analytics of both tabs are kept: ${events}`);
      await Promise.all([...tabs.map((tab) => tab.page.close()), check.close()]);
    });

    const errors = lines.filter((l) => /ERROR:/.test(l));
    assert.deepEqual(errors, [], 'the game logged no errors');
  } finally {
    writeFileSync(join(out, 'console.log'), lines.join('\n') + '\n');
    await browser.close();
    for (const s of servers) s.close();
    console.log(`browser test: first frame after ${Math.round(report.firstFrameMs)} ms; ` +
      `restored context differs by ${report.contextDifference?.toFixed(2)}; screenshots in ${out}`);
  }
});
