// Draws the brand mark into public/: icon.svg (dark), icon-light.svg (light) and lumora.png
// (192 × 192, dark). The shapes are defined once here so the three images cannot disagree.
// Run: node scripts/make-brand-images.mjs
import { writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';

const SIZE = 512;
// Rounded tile, a stylised "L" and a diamond spark, in a 512 × 512 box.
const TILE = { x: 32, y: 32, w: 448, h: 448, r: 112 };
const LETTER = [
  [168, 136],
  [232, 136],
  [232, 312],
  [352, 312],
  [352, 376],
  [168, 376],
];
const SPARK = [
  [328, 144],
  [384, 200],
  [328, 256],
  [272, 200],
];

const PALETTES = {
  dark: { tile: '#111827', letter: '#f8fafc', spark: '#f59e0b' },
  light: { tile: '#f8fafc', letter: '#111827', spark: '#d97706' },
};

function svg(p) {
  const points = (poly) => poly.map(([x, y]) => `${x},${y}`).join(' ');
  return [
    `<svg xmlns="http://www.w3.org/2000/svg" width="${SIZE}" height="${SIZE}" viewBox="0 0 ${SIZE} ${SIZE}">`,
    `<rect x="${TILE.x}" y="${TILE.y}" width="${TILE.w}" height="${TILE.h}" rx="${TILE.r}" fill="${p.tile}"/>`,
    `<polygon points="${points(LETTER)}" fill="${p.letter}"/>`,
    `<polygon points="${points(SPARK)}" fill="${p.spark}"/>`,
    '</svg>',
    '',
  ].join('\n');
}

function inTile(x, y) {
  const { x: left, y: top, w, h, r } = TILE;
  if (x < left || y < top || x > left + w || y > top + h) return false;
  const cx = Math.min(Math.max(x, left + r), left + w - r);
  const cy = Math.min(Math.max(y, top + r), top + h - r);
  return (x - cx) ** 2 + (y - cy) ** 2 <= r * r;
}

function inPolygon(poly, x, y) {
  let inside = false;
  for (let i = 0, j = poly.length - 1; i < poly.length; j = i++) {
    const [xi, yi] = poly[i];
    const [xj, yj] = poly[j];
    if (yi > y !== yj > y && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) inside = !inside;
  }
  return inside;
}

const rgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));

// Rasterises with 4 × 4 supersampling per pixel for smooth edges; outside the tile is clear.
function raster(size, p) {
  const colours = { tile: rgb(p.tile), letter: rgb(p.letter), spark: rgb(p.spark) };
  const scale = SIZE / size;
  const n = 4;
  const rows = [];
  for (let py = 0; py < size; py++) {
    const row = Buffer.alloc(1 + size * 4); // leading 0: no scanline filter
    for (let px = 0; px < size; px++) {
      const sum = [0, 0, 0];
      let covered = 0;
      for (let sy = 0; sy < n; sy++) {
        for (let sx = 0; sx < n; sx++) {
          const x = (px + (sx + 0.5) / n) * scale;
          const y = (py + (sy + 0.5) / n) * scale;
          if (!inTile(x, y)) continue;
          const c = inPolygon(SPARK, x, y)
            ? colours.spark
            : inPolygon(LETTER, x, y)
              ? colours.letter
              : colours.tile;
          sum[0] += c[0];
          sum[1] += c[1];
          sum[2] += c[2];
          covered++;
        }
      }
      const o = 1 + px * 4;
      if (covered > 0) {
        row[o] = Math.round(sum[0] / covered);
        row[o + 1] = Math.round(sum[1] / covered);
        row[o + 2] = Math.round(sum[2] / covered);
        row[o + 3] = Math.round((255 * covered) / (n * n));
      }
    }
    rows.push(row);
  }
  return Buffer.concat(rows);
}

const CRC_TABLE = Array.from({ length: 256 }, (_, k) => {
  let c = k;
  for (let i = 0; i < 8; i++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(buf) {
  let c = 0xffffffff;
  for (const byte of buf) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

function png(size, p) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8; // bit depth
  header[9] = 6; // RGBA
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(raster(size, p), { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const out = new URL('../public/', import.meta.url);
writeFileSync(new URL('icon.svg', out), svg(PALETTES.dark));
writeFileSync(new URL('icon-light.svg', out), svg(PALETTES.light));
writeFileSync(new URL('lumora.png', out), png(192, PALETTES.dark));
