// The browser build played in headless Chromium: level 1 from its committed
// winning script, through real pointer events on the canvas; the win panel;
// the stored level after a reload. Needs a built build-web/site (scripts/web.sh
// --build-only) and Chromium: on PATH as chromium, or named by PEELRUN_CHROMIUM.
//   node --test tests/web/browser_test.mjs
// PEELRUN_WEB_OUT names the folder for the screenshots (default build-web/test).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../../scripts/serve.mjs';
import { launch } from './chromium.mjs';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const site = join(repo, 'build-web/site');
const out = resolve(process.env.PEELRUN_WEB_OUT || join(repo, 'build-web/test'));
const replay = JSON.parse(readFileSync(join(repo, 'assets/replays/level1.json'), 'utf8'));
// The size the scripts were recorded at (the desktop window's default).
const scriptScreen = replay.screen || [540, 960];
const viewport = { width: 540, height: 960 };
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
  const clamp = (v, max) => Math.min(Math.max(v, 0), max - 1);
  return [clamp(cx, viewport.width), clamp(cy, viewport.height)];
}

// Distinct colours of a PNG, counted by the page itself (it decodes PNGs).
async function colours(page, png) {
  return page.evaluate(async (data) => {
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
    for (let i = 0; i < px.length; i += 4 * 7) seen.add((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]);
    return seen.size;
  }, png.toString('base64'));
}

async function shoot(page, name) {
  const png = await page.screenshot({ path: join(out, name) });
  const n = await colours(page, png);
  assert.ok(n > 64, `${name} shows only ${n} colours: the canvas looks blank`);
  return n;
}

const status = (page) => page.evaluate(() => window.peelrun.status());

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

test('level 1 in headless Chromium', { timeout: 15 * 60 * 1000 }, async (t) => {
  mkdirSync(out, { recursive: true });
  const { server, url } = await serve({ root: site, port: 0 });
  const browser = await launch({ viewport });
  const page = browser.page;
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push(`ERROR: page: ${e.message}`));
  const report = {};
  try {
    await t.test('the page starts the game and draws it', async () => {
      const plan = timeline(replay);
      await page.goto(`${url}?dt=${frameLength}&hold=${plan[0][0] - 1}`);
      const s = await waitFor(page, 'the first frames', (x) => x.frame >= plan[0][0] - 1);
      assert.equal(s.scene, 'scenes/level1.json', 'a fresh browser starts at level 1');
      assert.equal(s.level, 1);
      report.firstFrameMs = await page.evaluate(() => window.peelrun.times.firstFrame - window.peelrun.times.start);
      assert.equal(s.timeScale, 0, 'the level waits for the first press');
    });

    await t.test('its winning script wins level 1 through pointer events on the canvas', async () => {
      const plan = timeline(replay);
      // The script ends by moving to NEXT on the win panel and clicking it.
      const nextClick = plan.filter(([, actions]) => actions.some((a) => a.move)).pop()[0];
      let shotInPlay = false;
      await page.mouse.move(...toClient([0, 0])); // where the script's mouse starts
      for (const [frame, actions] of plan) {
        if (!shotInPlay && frame > playFrame) {
          await runTo(page, playFrame);
          report.playColours = await shoot(page, 'level1-play.png');
          shotInPlay = true;
        }
        const before = await runTo(page, frame - 1);
        if (frame === nextClick) {
          assert.ok(before.won, `the win panel shows before NEXT is clicked: ${JSON.stringify(before)}`);
          report.winColours = await shoot(page, 'level1-win.png');
        }
        for (const a of actions) {
          if (a.move) await page.mouse.move(...toClient(a.move));
          else if (a.down) await page.mouse.down();
          else await page.mouse.up();
        }
        if (frame === plan[0][0]) {
          const s = await runTo(page, frame);
          assert.ok(s.timeScale > 0, 'the first press starts the run');
        }
      }
      await page.evaluate(() => window.peelrun.holdAt(0));
      const s = await waitFor(page, 'level 2 and its storage', (x) => x.scene === 'scenes/level2.json' && x.stored);
      assert.equal(s.level, 2, 'NEXT stores level 2');
      report.fps = s.fps;
      report.stepMs = s.stepMs;
    });

    await t.test('the stored level survives a reload', async () => {
      await page.goto(url);
      const s = await waitFor(page, 'the stored level to load', (x) => x.frame > 30 && x.scene);
      assert.equal(s.level, 2);
      assert.equal(s.scene, 'scenes/level2.json');
    });

    const errors = lines.filter((l) => /^ERROR:/.test(l));
    assert.deepEqual(errors, [], 'the game logged no errors');
  } finally {
    writeFileSync(join(out, 'console.log'), lines.join('\n') + '\n');
    await browser.close();
    server.close();
    console.log(`browser test: first frame after ${Math.round(report.firstFrameMs)} ms; ` +
      `${report.fps?.toFixed(1)} frames/s, ${report.stepMs?.toFixed(1)} ms a step; screenshots in ${out}`);
  }
});
