// Level 1 from its winning script, side by side: the desktop build in an
// off-screen window and the browser build in headless Chromium, each at the
// script's fixed frame length and as fast as it can draw. Prints frames per
// second of each, their ratio, and the browser's time to the first frame.
//   node bench/web/level1_fps.mjs            (after cmake --build build and scripts/web.sh --build-only)
// Run it under `taskset -c 0,1` to compare on two cores.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../../scripts/serve.mjs';
import { launch } from '../../tests/web/chromium.mjs';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const script = JSON.parse(readFileSync(join(repo, 'assets/replays/level1.json'), 'utf8'));
const dt = String(script.frameLength || 1 / 60);
// Up to the script's last event: NEXT clicked on the win panel.
const frames = Math.max(...script.events.map((e) => e.frame + (e.frames || 0)));

function desktop() {
  const scratch = mkdtempSync(join(tmpdir(), 'peelrun-bench-'));
  const start = process.hrtime.bigint();
  execFileSync(join(repo, 'build/peelrun'), [
    '--dt', dt, '--frames', String(frames), '--input', join(repo, 'assets/replays/level1.json'),
    '--settings', join(scratch, 's.json'), '--analytics', join(scratch, 'a.jsonl'),
  ], { env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', ALSOFT_DRIVERS: 'null' }, stdio: 'ignore' });
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  rmSync(scratch, { recursive: true, force: true });
  return frames / seconds;
}

async function browser(uncapped) {
  const { server, url } = await serve({ root: join(repo, 'build-web/site'), port: 0 });
  const browser = await launch({ extraArgs: uncapped ? ['--disable-frame-rate-limit', '--disable-gpu-vsync'] : [] });
  try {
    const page = browser.page;
    await page.addInitScript(() => {
      window.addEventListener('DOMContentLoaded', () => {
        const stopped = window.Module.onGameStopped;
        window.Module.onGameStopped = (why) => {
          window.peelrun.times.stopped = performance.now();
          stopped(why);
        };
      });
    });
    await page.goto(`${url}?dt=${dt}&frames=${frames}&input=/assets/replays/level1.json`);
    await page.waitForFunction(() => window.peelrun?.times.stopped, null, { timeout: 20 * 60 * 1000, polling: 200 });
    const t = await page.evaluate(() => window.peelrun.times);
    return { fps: (frames - 1) / ((t.stopped - t.firstFrame) / 1000), firstFrameMs: t.firstFrame - t.start };
  } finally {
    await browser.close();
    server.close();
  }
}

const d = desktop();
const capped = await browser(false);
const free = await browser(true);
console.log(`level 1, ${frames} frames at ${dt} s:`);
console.log(`  desktop (llvmpipe, off-screen)         ${d.toFixed(1)} frames/s`);
console.log(`  browser (SwiftShader, 60 Hz frames)    ${capped.fps.toFixed(1)} frames/s  (${(capped.fps / d).toFixed(2)} of the desktop)`);
console.log(`  browser (SwiftShader, uncapped)        ${free.fps.toFixed(1)} frames/s  (${(free.fps / d).toFixed(2)} of the desktop)`);
console.log(`  browser's first frame after            ${Math.round(capped.firstFrameMs)} ms, ${Math.round(free.firstFrameMs)} ms`);
