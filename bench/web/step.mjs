// The game's own step in the browser against the desktop's, side by side in
// one run: the first 20 s (1,200 frames at 1/60 s) of level 1 played from its
// winning script, as bench_game_level_simulation plays it headless on the
// desktop. In the browser the time each frame spends drawing (handing its
// work to WebGL) is taken out, so that what is left is the step of the game
// itself: input, fixed steps and physics, updates, animation, late updates,
// scene loads and the storage's end of frame.
//   node bench/web/step.mjs        (after cmake --build build and scripts/web.sh --build-only)
// Run it under `taskset -c 0,1` to compare on two cores.
import { execFileSync } from 'node:child_process';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../../scripts/serve.mjs';
import { launch } from '../../tests/web/chromium.mjs';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const frames = 1200;

// The desktop: the headless benchmark's level 1, milliseconds per frame.
function desktop() {
  const out = execFileSync(join(repo, 'build/bench_game_level_simulation'), [
    '--benchmark_filter=^Level/1$', '--benchmark_format=json', '--benchmark_repetitions=3',
    '--benchmark_report_aggregates_only=true',
  ], { env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', ALSOFT_DRIVERS: 'null' }, encoding: 'utf8' });
  const median = JSON.parse(out).benchmarks.find((b) => b.aggregate_name === 'median');
  const unit = { ms: 1, us: 1e-3, ns: 1e-6 }[median.time_unit];
  return (median.cpu_time * unit) / frames;
}

// The browser: the same frames, the page's own count of where their time went.
async function browser() {
  const { server, url } = await serve({ root: join(repo, 'build-web/site'), port: 0 });
  const b = await launch();
  try {
    const page = b.page;
    await page.goto(`${url}?dt=${1 / 60}&input=/assets/replays/level1.json&offline&ratio=1&hold=${frames}`);
    await page.waitForFunction((n) => window.peelrun?.status().frame >= n, frames,
      { timeout: 20 * 60 * 1000, polling: 200 });
    const s = await page.evaluate(() => window.peelrun.status());
    const phases = Object.fromEntries(Object.entries(s.phaseMsTotal).map(([k, v]) => [k, v / s.frame]));
    return { step: s.stepMsTotal / s.frame, render: phases.render, phases, frames: s.frame };
  } finally {
    await b.close();
    server.close();
  }
}

const d = desktop();
const w = await browser();
const game = w.step - w.render;
console.log(`level 1, frames 1 to ${frames} from its winning script, milliseconds a frame:`);
console.log(`  desktop, headless (the game's step)      ${d.toFixed(3)}`);
console.log(`  browser, the whole step                  ${w.step.toFixed(3)}`);
console.log(`  browser, of which drawing                ${w.render.toFixed(3)}`);
console.log(`  browser, the game's step                 ${game.toFixed(3)}  (${(game / d).toFixed(2)} x the desktop)`);
for (const [phase, ms] of Object.entries(w.phases))
  if (phase !== 'render') console.log(`    ${phase.padEnd(38)} ${ms.toFixed(3)}`);
