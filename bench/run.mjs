// ./lumora bench: runs the benchmarks and writes one table to stdout and to
// bench/results/latest.md. Ratios are measured within one run, because the
// machines are shared and absolute times drift.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { parseArgs } from 'node:util';
import { serviceBench } from './service.mjs';
import { startupBench } from './startup.mjs';

const { values: opts } = parseArgs({
  options: {
    build: { type: 'string' },
    web: { type: 'string' },
    out: { type: 'string' },
    runs: { type: 'string', default: '9' },
    // Comma-separated parts to run (assets, wire, service, seal, catalogue, startup, bundle).
    only: { type: 'string' },
    // Traces the host's start-up runs and adds a timeline of where their time goes.
    timeline: { type: 'boolean', default: false },
  },
});
const parts = opts.only ? new Set(opts.only.split(',')) : null;
const wanted = (part) => !parts || parts.has(part);

const budgets = JSON.parse(fs.readFileSync(new URL('./budgets.json', import.meta.url), 'utf8'));
const rows = [];
const row = (group, name, value, goal = '', verdict = '') => rows.push({ group, name, value, goal, verdict });
const mb = (bytes) => (bytes / 1e6).toFixed(2);

// --- asset table: lookup + decode of every entry -----------------------------
function assetBench() {
  const jsonOut = path.join(os.tmpdir(), `lumora-asset-bench-${process.pid}.json`);
  const stdout = execFileSync(
    path.join(opts.build, 'bench/asset_bench'),
    ['--benchmark_min_time=0.2', `--benchmark_out=${jsonOut}`, '--benchmark_out_format=json'],
    { encoding: 'utf8' },
  );
  const summary = stdout.match(/table: (\d+) entries, (\d+) plain bytes, (\d+) compressed bytes/);
  const report = JSON.parse(fs.readFileSync(jsonOut, 'utf8'));
  fs.rmSync(jsonOut, { force: true });
  const entries = report.benchmarks.filter((b) => b.name.startsWith('BM_ServeEntry'));
  let largest = entries[0];
  for (const b of entries) if (b.plain_bytes > largest.plain_bytes) largest = b;
  for (const b of entries) {
    const key = b.name.slice('BM_ServeEntry'.length);
    row('asset table', `serve ${key}`, `${(b.bytes_per_second / 1e6).toFixed(0)} MB/s, ${(b.real_time / 1e3).toFixed(1)} µs`);
  }
  const largestMBs = largest.bytes_per_second / 1e6;
  row('asset table', `largest entry ${largest.name.slice(13)} (${mb(largest.plain_bytes)} MB)`,
    `${largestMBs.toFixed(0)} MB/s, ${(largest.real_time / 1e3).toFixed(0)} µs`, '≥ 300 MB/s',
    largestMBs >= 300 ? 'ok' : 'MISSED');
  if (summary) {
    const [, n, plain, compressed] = summary.map(Number);
    const ratio = compressed / plain;
    row('asset table', `whole table (${n} entries, ${mb(plain)} MB plain)`,
      `${mb(compressed)} MB stored, ratio ${ratio.toFixed(3)}`, '≤ 0.333', ratio <= 1 / 3 ? 'ok' : 'MISSED');
  }
}

// --- page bundle sizes (Brotli) per chunk ------------------------------------
function bundleSizes() {
  const dir = path.join(opts.web, 'dist');
  const files = [];
  const walk = (d) => {
    for (const e of fs.readdirSync(d, { withFileTypes: true })) {
      const p = path.join(d, e.name);
      if (e.isDirectory()) walk(p);
      else if (!e.name.startsWith('.')) files.push(p);
    }
  };
  walk(dir);
  const firstLoad = { '/assets/index.js': 0, '/assets/index.css': 0, '/assets/zh.js': 0 };
  for (const file of files.sort()) {
    const rel = '/' + path.relative(dir, file);
    const plain = fs.readFileSync(file);
    const br = zlib.brotliCompressSync(plain, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
    const chunk = rel.replace(/-[A-Za-z0-9_-]{8}\.(js|css)$/, '.$1');
    const budget = budgets[chunk];
    if (chunk in firstLoad) firstLoad[chunk] += br;
    row('bundle (Brotli)', `${rel} (${(plain.length / 1024).toFixed(1)} KiB plain)`,
      `${(br / 1024).toFixed(1)} KiB`, budget ? `≤ ${budget} KiB` : '',
      budget ? (br / 1024 <= budget ? 'ok' : 'MISSED') : '');
  }
  // What a buyer's first visit fetches before the storefront shows: every other chunk waits
  // for the route or language that needs it.
  const first = Object.values(firstLoad).reduce((a, b) => a + b, 0) / 1024;
  const limit = budgets.firstLoad;
  row('bundle (Brotli)', 'first load: main script + style sheet + Chinese table', `${first.toFixed(1)} KiB`,
    `≤ ${limit} KiB`, first <= limit ? 'ok' : 'MISSED');
  // The storefront's first load may only shrink from the size it had when the start-up work began.
  const cap = budgets.firstLoadCap;
  row('bundle (Brotli)', 'first load against its cap', `${first.toFixed(1)} KiB`, `≤ ${cap} KiB`,
    first <= cap ? 'ok' : 'MISSED');
  // What opening the console fetches up front: its entry chunk and style sheet with every chunk
  // they import statically, except the main script the storefront has loaded already. Panels
  // come with their own screens and are not counted.
  const assets = path.join(dir, 'assets');
  const entry = fs.readdirSync(assets).find((name) => /^AdminEntry-.*\.js$/.test(name));
  if (entry) {
    const seen = new Set();
    const visit = (name) => {
      if (seen.has(name) || /^index-/.test(name)) return;
      seen.add(name);
      const text = fs.readFileSync(path.join(assets, name), 'utf8');
      for (const [, dep] of text.matchAll(/from"\.\/([^"]+\.js)"/g)) visit(dep);
    };
    visit(entry);
    for (const name of fs.readdirSync(assets)) if (/^AdminEntry-.*\.css$/.test(name)) seen.add(name);
    const total = [...seen].reduce((sum, name) => sum + zlib.brotliCompressSync(
      fs.readFileSync(path.join(assets, name)),
      { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } },
    ).length, 0) / 1024;
    const goal = budgets.consoleUpFront;
    row('bundle (Brotli)', `console up front: entry, style sheet and ${seen.size - 2} shared chunks`,
      `${total.toFixed(1)} KiB`, `≤ ${goal} KiB`, total <= goal ? 'ok' : 'MISSED');
  }
  // The boot document now carries the prepared frames (every language and title bar); with it
  // counted, the cap grows by what the boot document weighed when the cap was set (0.8 KiB).
  const boot = files.find((file) => path.relative(dir, file) === 'index.html');
  if (boot) {
    const html = zlib.brotliCompressSync(fs.readFileSync(boot), {
      params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 },
    }).length / 1024;
    const withBoot = first + html;
    const bootCap = cap + budgets.bootDocumentWhenCapped;
    row('bundle (Brotli)', 'first load with the boot document', `${withBoot.toFixed(1)} KiB`,
      `≤ ${bootCap.toFixed(1)} KiB`, withBoot <= bootCap ? 'ok' : 'MISSED');
  }
}

// --- seal + open, C++ and TypeScript, against plain JSON handling ------------
function wireBench() {
  const bin = path.join(opts.build, 'service/src/wire/wire_bench');
  if (!fs.existsSync(bin)) return;
  const jsonOut = path.join(os.tmpdir(), `lumora-wire-bench-${process.pid}.json`);
  execFileSync(bin, ['--benchmark_min_time=0.2', `--benchmark_out=${jsonOut}`, '--benchmark_out_format=json'], {
    stdio: 'ignore',
  });
  const report = JSON.parse(fs.readFileSync(jsonOut, 'utf8'));
  fs.rmSync(jsonOut, { force: true });
  const byName = new Map(report.benchmarks.map((b) => [b.name, b]));
  for (const size of ['1024', '102400', '1048576']) {
    const seal = byName.get(`BM_SealOpen/${size}`);
    const plain = byName.get(`BM_NlohmannParseDump/${size}`);
    if (!seal) continue;
    const mbs = seal.bytes_per_second / 1e6;
    const ratio = plain ? seal.real_time / plain.real_time : NaN;
    row('wire (C++)', `seal + open, ${(seal.text_bytes / 1024).toFixed(0)} KiB TypedJson`,
      `${mbs.toFixed(0)} MB/s, ${ratio.toFixed(2)}× nlohmann parse+dump`, '≥ 200 MB/s', mbs >= 200 ? 'ok' : 'MISSED');
  }
}

function sealBenchTs() {
  const out = execFileSync('npx', ['tsx', 'tests/bench/seal.bench.ts'], { cwd: opts.web, encoding: 'utf8' });
  for (const line of out.trim().split('\n')) {
    const r = JSON.parse(line);
    const ratio = r.open / r.plainParse;
    row('wire (TypeScript)', `seal ${r.label}`, `${r.seal.toFixed(2)} ms (plain stringify ${r.plainStringify.toFixed(2)} ms)`);
    row('wire (TypeScript)', `open ${r.label}`, `${r.open.toFixed(2)} ms, ${ratio.toFixed(1)}× JSON.parse`,
      r.label === '100 KB' ? '≤ 5×' : '', r.label === '100 KB' ? (ratio <= 5 ? 'ok' : 'MISSED') : '');
  }
}

function catalogueBench() {
  const out = execFileSync('npx', ['tsx', 'tests/bench/catalogue.bench.ts'], { cwd: opts.web, encoding: 'utf8' });
  for (const line of out.trim().split('\n')) {
    const r = JSON.parse(line);
    row('catalogue (TypeScript)', `filter + sort + page per keystroke, ${r.label}`,
      `${r.keystroke.toFixed(2)} ms, ${r.ratio.toFixed(2)}× one plain filter pass`, '< 4×', r.ratio < 4 ? 'ok' : 'MISSED');
  }
}

if (wanted('assets')) assetBench();
if (wanted('wire')) wireBench();
if (wanted('service')) await serviceBench(opts.build, row);
if (wanted('seal')) sealBenchTs();
if (wanted('catalogue')) catalogueBench();
const timeline = wanted('startup')
  ? await startupBench({ build: opts.build, runs: Number(opts.runs), timeline: opts.timeline }, row)
  : null;
if (wanted('bundle')) bundleSizes();

const lines = [
  `# Benchmarks`,
  '',
  `${new Date().toISOString()} on ${os.cpus().length} × ${os.cpus()[0]?.model ?? 'cpu'}`,
  '',
  '| group | measure | value | goal | |',
  '|---|---|---|---|---|',
  ...rows.map((r) => `| ${r.group} | ${r.name} | ${r.value} | ${r.goal} | ${r.verdict} |`),
  '',
  ...(timeline ? [timeline] : []),
];
const text = lines.join('\n');
process.stdout.write(text);
fs.mkdirSync(path.dirname(opts.out), { recursive: true });
fs.writeFileSync(opts.out, text);
