// Shared pieces of the browser tests: the stand-in service on a loopback
// port with a throwaway store, and Debian's Chromium driven by playwright-core.
import { spawn } from 'node:child_process';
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
 * options: { webRoot, keyHex, demo }
 */
export async function startService({ webRoot, keyHex, demo = true } = {}) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lumora-e2e-'));
  const keyFile = path.join(dir, 'seal.key');
  fs.writeFileSync(keyFile, keyHex, { mode: 0o600 });
  const args = ['--port', '0', '--db', path.join(dir, 'store.db'), '--seal-key-file', keyFile];
  if (demo) args.push('--demo');
  if (webRoot) args.push('--web-root', webRoot);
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
