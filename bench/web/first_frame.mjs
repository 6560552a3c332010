// The page on a slow phone link: what it downloads (raw and gzip, as
// scripts/serve.mjs sends it), and its first frame on a 1.6 Mbit/s link with
// 150 ms of latency (Chromium's network emulation) for a first visit and a
// second one (the service worker's copy, and the page's ETag).
//   node bench/web/first_frame.mjs          (after scripts/web.sh --build-only)
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { serve } from '../../scripts/serve.mjs';
import { launch, phone } from '../../tests/web/chromium.mjs';

const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const site = process.argv[2] ? resolve(process.argv[2]) : join(repo, 'build-web/site');
const kb = (n) => `${(n / 1024).toFixed(0)} KB`;

// The game's page downloads the program and the game's pack; the kit's page
// the program and the kit's.
console.log(`${site}:`);
for (const pack of ['game', 'kit']) {
  let raw = 0, gz = 0;
  const mine = (n) => /\.(js|wasm|data)$/.test(n) &&
    (/^peelrun\./.test(n) || n.startsWith(`${pack}-data.`) || n.startsWith(`${pack}.`));
  for (const name of readdirSync(site).filter(mine).sort()) {
    const bytes = readFileSync(join(site, name));
    const packed = gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    gz += packed;
    console.log(`  ${name.padEnd(32)} ${kb(bytes.length).padStart(8)} raw ${kb(packed).padStart(8)} gzip`);
  }
  console.log(`  ${(pack + "'s page, all told").padEnd(32)} ${kb(raw).padStart(8)} raw ${kb(gz).padStart(8)} gzip`);
}

const { server, url } = await serve({ root: site, port: 0 });
const browser = await launch({ device: phone });
try {
  const page = browser.page;
  const cdp = await browser.context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8,
  });
  // From the start of the navigation to the first frame the game drew.
  const visit = async () => {
    await page.goto(url);
    await page.waitForFunction(() => window.peelrun?.times.firstFrame, null, { timeout: 120000, polling: 50 });
    return page.evaluate(() => window.peelrun.times.firstFrame);
  };
  const first = await visit();
  await page.evaluate(() => navigator.serviceWorker.ready);
  const second = await visit();
  console.log(`first frame on 1.6 Mbit/s, 150 ms: first visit ${(first / 1000).toFixed(2)} s, ` +
    `second visit ${(second / 1000).toFixed(2)} s`);
} finally {
  await browser.close();
  server.close();
}
