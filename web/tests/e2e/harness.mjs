// Shared pieces of the browser tests: the stand-in service on a loopback
// port with a throwaway store, and Debian's Chromium driven by playwright-core.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

export const ROOT = path.resolve(import.meta.dirname, '../../..');

export function serviceBinary() {
  const bin = process.env.LUMORA_SERVICE ?? path.join(ROOT, 'build/service/lumora-service');
  if (!fs.existsSync(bin)) throw new Error(`no service binary at ${bin} (run ./lumora build)`);
  return bin;
}

/**
 * Starts lumora-service on a free loopback port. Resolves once it listens.
 * options: { webRoot, keyHex, demo, extraArgs }
 */
export async function startService({ webRoot, keyHex, demo = true, extraArgs = [] } = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lumora-e2e-'));
  const keyFile = path.join(dir, 'seal.key');
  fs.writeFileSync(keyFile, keyHex, { mode: 0o600 });
  const args = ['--port', '0', '--db', path.join(dir, 'store.db'), '--seal-key-file', keyFile];
  if (demo) args.push('--demo');
  if (webRoot) args.push('--web-root', webRoot);
  args.push(...extraArgs);
  const proc = spawn(serviceBinary(), args, { stdio: ['ignore', 'pipe', 'pipe'] });
  let log = '';
  const url = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`service did not start:\n${log}`)), 15000);
    const onData = (chunk) => {
      log += chunk;
      const m = log.match(/listening on (http:\/\/127\.0\.0\.1:\d+)/);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    };
    proc.stdout.on('data', onData);
    proc.stderr.on('data', onData);
    proc.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`service exited with ${code}:\n${log}`));
    });
  });
  return {
    url,
    log: () => log,
    async stop() {
      proc.kill('SIGTERM');
      await new Promise((r) => (proc.exitCode !== null ? r() : proc.on('exit', r)));
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

export async function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.LUMORA_CHROMIUM ?? '/usr/bin/chromium',
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

export const TEST_KEY = fs
  .readFileSync(path.join(ROOT, 'tests/vectors/test-key.txt'), 'utf8')
  .trim();

/**
 * The product page built for these tests: sealed with the test key and talking to whichever
 * origin serves it, so the stand-in on its random port serves both the page and its calls.
 * `./lumora test` builds it once for all test files (LUMORA_E2E_PAGE); run alone, a test file
 * builds its own copy.
 */
export function testPage() {
  const given = process.env.LUMORA_E2E_PAGE;
  if (given && fs.existsSync(path.join(given, 'index.html'))) return { dir: given, remove() {} };
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lumora-page-'));
  buildTestPage(dir);
  return { dir, remove: () => fs.rmSync(dir, { recursive: true, force: true }) };
}

export function buildTestPage(outDir) {
  execFileSync(
    'npx',
    ['vite', 'build', '--logLevel', 'warn', '--outDir', outDir, '--emptyOutDir'],
    {
      cwd: path.join(ROOT, 'web'),
      env: {
        ...process.env,
        LUMORA_RPC_URL: '',
        LUMORA_GEOCODE_URL: '',
        LUMORA_EMOJI_BASE: '',
        LUMORA_SEAL_KEY: TEST_KEY,
      },
      stdio: 'inherit',
    },
  );
}

/** The host's user agent and a scripted bridge, so a plain Chromium page takes the desktop form. */
export const HOST_USER_AGENT =
  'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) LumoraApp/1.0 (desktop; macos)';

export const SCRIPTED_HOST_BRIDGE = `
  window.__hostCalls = [];
  const record = (op) => (...args) => { window.__hostCalls.push(op); return Promise.resolve(null); };
  const handle = { minimize: record('minimize'), toggleMaximize: record('toggleMaximize'), close: record('close') };
  window.hostBridge = {
    core: { invoke: (cmd, args) => { window.__hostCalls.push(cmd); return Promise.resolve(null); } },
    event: { listen: () => Promise.resolve(() => {}) },
    app: { getVersion: () => Promise.resolve('1.7.4') },
    window: { getCurrentWindow: () => handle },
    webviewWindow: { getCurrentWebviewWindow: () => handle },
  };
`;

/** Marks today's ordering notice as seen, so the home screen opens without its dialog. */
export const NOTICE_ALREADY_SEEN = `
  try { localStorage.setItem('lumora_announcement_last_shown', new Date().toDateString()); } catch {}
`;
