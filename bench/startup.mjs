// Cold start of lumora-desktop against a bare WebKitGTK window of the same size, interleaved run
// by run, each run with data, cache and settings folders of its own. The host runs with
// --startup-probe and the bare window reports its paint timing; both print one line of JSON with
// wall-clock times and then wait for stdin to close, so that their memory is read in that state.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { processTree, startOffsets, treeMemory } from './processes.mjs';
import { median } from './stats.mjs';
import { timelineRows } from './timeline.mjs';

const root = fileURLToPath(new URL('..', import.meta.url));

// Both sides read the machine's one wall clock (CLOCK_REALTIME): this process through
// performance.timeOrigin + performance.now(), the web process through the same sum, the host's
// trace through the system clock. Their difference is therefore the time since the spawn, across
// processes; only a step of the clock during a run (a few seconds) could skew it.
const wallNow = () => performance.timeOrigin + performance.now();

// WebKit's helper processes outlive a window for a moment and go on writing their shader cache,
// so the runs' folders are removed once all runs are over.
const scratchDirs = [];
function removeScratchDirs() {
  for (const dir of scratchDirs.splice(0)) {
    try {
      fs.rmSync(dir, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
    } catch (err) {
      console.error(`left ${dir}: ${err.message}`);
    }
  }
}

/** Starts binary with fresh folders; resolves with its report, memory and (traced) marks. */
function launch(binary, args, { trace = false } = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lumora-bench-'));
  scratchDirs.push(dir);
  // The folders exist, as they do for any user; empty, as on a first launch.
  const xdg = { XDG_DATA_HOME: 'data', XDG_CACHE_HOME: 'cache', XDG_CONFIG_HOME: 'config' };
  const env = { ...process.env };
  for (const [name, sub] of Object.entries(xdg)) {
    env[name] = path.join(dir, sub);
    fs.mkdirSync(env[name]);
  }
  delete env.LUMORA_STARTUP_TRACE;
  if (trace) env.LUMORA_STARTUP_TRACE = '1';
  return new Promise((resolve, reject) => {
    const spawned = wallNow();
    const child = spawn(binary, args, { env, stdio: 'pipe' });
    let out = '';
    let err = '';
    let result = null;
    const timer = setTimeout(() => child.kill('SIGKILL'), 60000);
    child.stdin.on('error', () => {}); // a window that died early; the exit tells
    child.stderr.on('data', (d) => (err += d));
    child.stdout.on('data', (d) => {
      out += d;
      const line = out.split('\n').find((l) => l.startsWith('{'));
      if (result || !line || !out.includes('\n', out.indexOf(line))) return;
      // Read while the window is still open, then let it go.
      result = { report: JSON.parse(line), spawned, memory: treeMemory(child.pid) };
      result.helpers = processTree(child.pid).map((p) => p.pid);
      if (trace) result.starts = startOffsets(child.pid);
      child.stdin.end();
    });
    child.on('exit', async (code) => {
      clearTimeout(timer);
      if (!result || code !== 0) {
        reject(new Error(`${path.basename(binary)} exited ${code} without a report\n${err.slice(-2000)}`));
        return;
      }
      // The next run starts only once this one's web processes are gone too, so that they never
      // compete with it for the machine.
      const alive = () => result.helpers.some((pid) => fs.existsSync(`/proc/${pid}`));
      for (let waited = 0; waited < 10000 && alive(); waited += 20) {
        await new Promise((r) => setTimeout(r, 20));
      }
      resolve({ ...result, trace: trace ? err : '' });
    });
  });
}

/** The page's build settings: from the environment (./lumora exports them) or .lumora/. */
function pageSettings() {
  const settings = path.join(root, '.lumora');
  if (!process.env.LUMORA_RPC_URL) {
    const env = fs.readFileSync(path.join(settings, 'env'), 'utf8');
    process.env.LUMORA_RPC_URL = env.match(/^LUMORA_RPC_URL=(.*)$/m)?.[1];
  }
  if (!process.env.LUMORA_SEAL_KEY) {
    process.env.LUMORA_SEAL_KEY = fs.readFileSync(path.join(settings, 'seal.key'), 'utf8').trim();
  }
}

const spread = (xs) =>
  `${median(xs).toFixed(0)} ms (${Math.min(...xs).toFixed(0)}–${Math.max(...xs).toFixed(0)})`;
const mib = (kib) => `${(kib / 1024).toFixed(0)} MiB`;
const verdict = (ratio, goal) => (ratio <= goal ? 'ok' : 'MISSED');

/**
 * Adds the start-up rows; with `timeline`, the host runs are traced and the timeline's markdown
 * is returned.
 */
export async function startupBench({ build, runs, timeline }, row) {
  const host = path.join(build, 'host/lumora-desktop');
  const bare = path.join(build, 'bench/bare_window');
  // The page talks to the port it was built for; the built service answers there, on loopback.
  // One demo store for all runs: a shop's service is long running and warm when a buyer starts
  // the window, and a store made afresh before each run would only add its noise to both sides.
  process.env.LUMORA_SERVICE = path.join(build, 'service/lumora-service');
  pageSettings();
  const { startBuiltService } = await import('../host/tests/e2e/service.mjs');
  const service = await startBuiltService();
  const hostRuns = [];
  const bareRuns = [];
  try {
    // Warms the file cache and the service for both; the host's window size is the bare one's.
    const warm = await launch(host, ['--startup-probe']);
    const size = `${warm.report.width}x${warm.report.height}`;
    await launch(bare, ['--size', size]);
    for (let i = 0; i < runs; i++) {
      // Interleaved so that drift on a shared machine hits both alike.
      bareRuns.push(await launch(bare, ['--size', size]));
      hostRuns.push(await launch(host, ['--startup-probe'], { trace: timeline }));
    }
  } finally {
    service.stop();
    removeScratchDirs();
  }

  const { width, height } = hostRuns[0].report;
  const sizes = new Set([...hostRuns, ...bareRuns].map((r) => `${r.report.width}×${r.report.height}`));
  const paint = bareRuns.map((r) => r.report.paint - r.spawned);
  const frame = hostRuns.map((r) => r.report.marks.frame - r.spawned);
  const usable = hostRuns.map((r) => r.report.marks.usable - r.spawned);
  const bareMem = bareRuns.map((r) => r.memory.kib);
  const hostMem = hostRuns.map((r) => r.memory.kib);
  const measure = [...bareRuns, ...hostRuns].every((r) => r.memory.measure === 'PSS') ? 'PSS' : 'RSS';
  const n = `median of ${runs}, range`;

  const group = 'start-up';
  row(group, `bare WebKitGTK window ${[...sizes].join(', ')}: first contentful paint (${n})`, spread(paint));
  row(group, `lumora-desktop ${width}×${height}: first paint of title bar, sidebar and home header (${n})`,
    spread(frame));
  const frameRatio = median(frame) / median(paint);
  row(group, 'ratio frame / bare first paint', frameRatio.toFixed(2), '≤ 1.30', verdict(frameRatio, 1.3));
  row(group, `lumora-desktop: home usable, a product card with its price laid out (${n})`, spread(usable));
  const usableRatio = median(usable) / median(paint);
  row(group, 'ratio home usable / bare first paint', usableRatio.toFixed(2), '≤ 2.00', verdict(usableRatio, 2));
  row(group, `memory (${measure}, all processes) of the bare window once painted (median)`, mib(median(bareMem)));
  row(group, `memory (${measure}, all processes) of lumora-desktop with the home usable (median)`,
    mib(median(hostMem)));
  const memRatio = median(hostMem) / median(bareMem);
  row(group, 'ratio memory host / bare', memRatio.toFixed(2), '≤ 1.50', verdict(memRatio, 1.5));
  return timeline ? timelineRows(hostRuns, median(paint)) : null;
}
