// Headless Chromium for the browser test and the browser benchmark: Debian's
// chromium (or the one PEELRUN_CHROMIUM names), a fresh profile, and no
// network of its own. Playwright drives it; it never downloads a browser.
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import { chromium } from 'playwright-core';

export function findChromium() {
  if (process.env.PEELRUN_CHROMIUM) return process.env.PEELRUN_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = join(dir, name);
      try {
        accessSync(file, constants.X_OK);
        return file;
      } catch {}
    }
  }
  throw new Error('no chromium on PATH: install it (bash scripts/install-deps.sh --web) or set PEELRUN_CHROMIUM');
}

// A phone as the browser test plays on: a 393 x 851 screen at 2.75 device
// pixels per CSS pixel, touch only, a mobile browser.
export const phone = { viewport: { width: 393, height: 851 }, deviceScaleFactor: 2.75, hasTouch: true, isMobile: true };

// A browser with a page of the given size (or `device`, such as `phone`);
// close() ends it and removes its profile. `extraArgs` add Chromium flags
// (the benchmark lifts the 60 Hz frame cap).
export async function launch({ viewport = { width: 540, height: 960 }, device = null, extraArgs = [] } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'peelrun-chromium-'));
  // Chromium cannot sandbox itself as root; anyone else keeps the sandbox.
  const root = process.getuid?.() === 0;
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: findChromium(),
    headless: true,
    chromiumSandbox: !root,
    args: [
      '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', ...(root ? ['--no-sandbox'] : []), ...extraArgs,
    ],
    ...(device || { viewport, deviceScaleFactor: 1 }),
  });
  const page = context.pages()[0] || (await context.newPage());
  return {
    context,
    page,
    close: async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}
