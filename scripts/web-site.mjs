// Lays out the browser build's site from the linked program and the page's
// sources: the program's files named by their content's hash (a name never
// changes its content, so browsers may keep them for good), the page and the
// service worker told those names, and the home-screen icons drawn as PNGs.
//   node scripts/web-site.mjs --program DIR --page app/web --out DIR [--name peelrun]
// DIR of --program holds NAME.js and NAME.wasm as emscripten left them, and
// the packs (game.data, kit.data) with their loaders (game-data.js, kit-data.js).
import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { deflateSync } from 'node:zlib';

function parse(argv) {
  const o = { program: null, page: null, out: null, name: 'peelrun' };
  for (let i = 0; i < argv.length; i++) {
    const key = argv[i].replace(/^--/, '');
    if (!(key in o) || i + 1 >= argv.length) throw new Error(`unknown or incomplete option '${argv[i]}'`);
    o[key] = argv[++i];
  }
  for (const k of ['program', 'page', 'out']) if (!o[k]) throw new Error(`--${k} is needed`);
  return o;
}

const hashOf = (bytes) => createHash('sha256').update(bytes).digest('hex').slice(0, 12);

// --- PNG, drawn here so that no binary asset is kept in the tree ---

const crcTable = new Int32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c;
});
function crc32(bytes) {
  let c = -1;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, tail]);
}
export function encodePng(width, height, rgba) {
  const rows = Buffer.alloc((width * 4 + 1) * height);
  for (let y = 0; y < height; y++) rgba.copy(rows, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8); // 8 bits, RGBA
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header), chunk('IDAT', deflateSync(rows, { level: 9 })), chunk('IEND', Buffer.alloc(0)),
  ]);
}

const rgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));

// The game's icon: grass over soil, a blade, and the peeled strip curling
// into a spiral above it. `full` fills the square (a maskable icon, which the
// phone crops to its own shape); otherwise the corners are rounded off.
export function drawIcon(size, { full = false } = {}) {
  const px = Buffer.alloc(size * size * 4);
  const grass = rgb('#3f7d3a'), soil = rgb('#7a4f2a'), strip = rgb('#f2b33d'), blade = rgb('#d9d9d9');
  const s = size / 512;
  const inset = full ? 0.8 : 1; // a maskable icon keeps its drawing in the middle 80%
  const samples = 3;
  const cover = (x, y) => {
    // Back to the 512-unit drawing, shrunk about the middle for a maskable icon.
    const u = (x / s - 256) / inset + 256, v = (y / s - 256) / inset + 256;
    const X = x / s, Y = y / s;
    const radius = 96;
    const cx = Math.min(Math.max(X, radius), 512 - radius), cy = Math.min(Math.max(Y, radius), 512 - radius);
    if (!full && Math.hypot(X - cx, Y - cy) > radius) return null;
    let colour = (full ? Y : v) >= 330 ? soil : grass;
    if (u >= 150 && u <= 362 && v >= 318 && v <= 340) colour = blade;
    // The spiral: r grows 14 units a radian about (256, 204) until it
    // meets the blade below, 1.25 turns out.
    const dx = u - 256, dy = v - 204, r = Math.hypot(dx, dy);
    const phi = Math.atan2(dy, dx);
    for (let k = -1; k < 4; k++) {
      const theta = phi + 2 * Math.PI * k;
      const ring = 4 + 14 * theta;
      if (theta >= 0 && theta <= 2.5 * Math.PI && Math.abs(r - ring) < 15) return strip;
    }
    return colour;
  };
  for (let y = 0; y < size; y++)
    for (let x = 0; x < size; x++) {
      const sum = [0, 0, 0, 0];
      for (let j = 0; j < samples; j++)
        for (let i = 0; i < samples; i++) {
          const c = cover(x + (i + 0.5) / samples, y + (j + 0.5) / samples);
          if (!c) continue;
          sum[0] += c[0];
          sum[1] += c[1];
          sum[2] += c[2];
          sum[3] += 255;
        }
      const n = samples * samples, at = (y * size + x) * 4, hit = sum[3] / 255;
      px[at] = hit ? Math.round(sum[0] / hit) : 0;
      px[at + 1] = hit ? Math.round(sum[1] / hit) : 0;
      px[at + 2] = hit ? Math.round(sum[2] / hit) : 0;
      px[at + 3] = Math.round(sum[3] / n);
    }
  return encodePng(size, size, px);
}

// The pages: the game with its pack, and the kit's demo scenes with theirs
// (the same program), opened at the kit's playground unless the query names
// another scene.
const pages = [
  { page: 'index.html', title: 'Peelrun', pack: 'game', args: [] },
  { page: 'kit.html', title: 'Peelrun kit', pack: 'kit', args: ['--scene=scenes/kit-playground.json'] },
];

function main() {
  const o = parse(process.argv.slice(2));
  rmSync(o.out, { recursive: true, force: true });
  mkdirSync(o.out, { recursive: true });

  // Every file of the program and the packs under a hashed name.
  const named = {};
  const sizes = {};
  for (const plain of [`${o.name}.js`, `${o.name}.wasm`, ...pages.flatMap((p) => [`${p.pack}-data.js`, `${p.pack}.data`])]) {
    const bytes = readFileSync(join(o.program, plain));
    const dot = plain.lastIndexOf('.');
    named[plain] = `${plain.slice(0, dot)}.${hashOf(bytes)}${plain.slice(dot)}`;
    sizes[plain] = bytes.length;
    writeFileSync(join(o.out, named[plain]), bytes);
  }

  const icons = [
    ['icon-192.png', drawIcon(192)],
    ['icon-512.png', drawIcon(512)],
    ['icon-maskable-512.png', drawIcon(512, { full: true })],
    ['apple-touch-icon.png', drawIcon(180, { full: true })],
  ];
  for (const [name, png] of icons) writeFileSync(join(o.out, name), png);
  copyFileSync(join(o.page, 'icon.svg'), join(o.out, 'icon.svg'));
  writeFileSync(join(o.out, 'manifest.webmanifest'), readFileSync(join(o.page, 'manifest.webmanifest')));

  // Each page is told its files: the scripts to run in order (the pack's
  // loader, then the program), the program, the pack's data, their sizes.
  const template = readFileSync(join(o.page, 'index.html'), 'utf8');
  for (const p of pages) {
    const files = [`${p.pack}-data.js`, `${o.name}.js`, `${o.name}.wasm`, `${p.pack}.data`];
    const site = {
      scripts: [named[files[0]], named[files[1]]],
      program: named[files[2]],
      data: { [files[3]]: named[files[3]] },
      sizes: Object.fromEntries(files.map((f) => [named[f], sizes[f]])),
      args: p.args,
    };
    writeFileSync(join(o.out, p.page),
      template.replace('/*@SITE@*/null', JSON.stringify(site)).replaceAll('@TITLE@', p.title));
  }

  // The service worker keeps what the game's start needs (the kit's files
  // join its cache once the kit's page is opened); its version is the hash
  // of all of it, so any change installs a new one on the next visit.
  const game = pages[0];
  const kept = ['./', 'index.html', 'manifest.webmanifest', 'icon.svg', ...icons.map(([n]) => n),
    ...[`${game.pack}-data.js`, `${o.name}.js`, `${o.name}.wasm`, `${game.pack}.data`].map((f) => named[f])];
  const all = Object.values(named).concat(pages.map((p) => p.page));
  const version = hashOf(Buffer.concat(all.map((n) => readFileSync(join(o.out, n)))));
  const worker = readFileSync(join(o.page, 'sw.js'), 'utf8')
    .replace('/*@VERSION@*/""', JSON.stringify(`${o.name}-${version}`))
    .replace('/*@FILES@*/[]', JSON.stringify(kept));
  writeFileSync(join(o.out, 'sw.js'), worker);

  console.log(`web-site: ${o.out}: ${readdirSync(o.out).sort().join(' ')}`);
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  try {
    main();
  } catch (e) {
    console.error(`web-site.mjs: ${e.message}`);
    process.exit(1);
  }
}
