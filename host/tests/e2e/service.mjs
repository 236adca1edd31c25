// The built stand-in service for the host's end-to-end files: on the port and with the sealing
// key the page packed into the host was built with, over a fresh demo store of its own.
import { spawn } from 'node:child_process';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const SERVICE = process.env.LUMORA_SERVICE;
const RPC_URL = process.env.LUMORA_RPC_URL;
const SEAL_KEY = process.env.LUMORA_SEAL_KEY;

/**
 * Starts the service with `args` added; resolves once it listens, with its base, `stop` and
 * `output()` (everything it has printed so far).
 */
export async function startBuiltService(args = []) {
  assert.ok(SERVICE && fs.existsSync(SERVICE), 'LUMORA_SERVICE must name the built service');
  assert.ok(RPC_URL && SEAL_KEY, 'the page build settings LUMORA_RPC_URL and LUMORA_SEAL_KEY');
  const rpc = new URL(RPC_URL);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lumora-host-service-'));
  const keyFile = path.join(dir, 'seal.key');
  fs.writeFileSync(keyFile, SEAL_KEY, { mode: 0o600 });
  const child = spawn(
    SERVICE,
    [
      '--port',
      rpc.port,
      '--db',
      path.join(dir, 'shop.db'),
      '--seal-key-file',
      keyFile,
      '--demo',
      ...args,
    ],
    { stdio: ['ignore', 'pipe', 'pipe'] },
  );
  const stop = () => {
    child.kill('SIGTERM');
    fs.rmSync(dir, { recursive: true, force: true });
  };
  let log = '';
  try {
    await new Promise((resolve, reject) => {
      const onData = (chunk) => {
        log += chunk;
        if (log.includes('listening on')) resolve();
      };
      child.stdout.on('data', onData);
      child.stderr.on('data', onData);
      child.on('exit', (code) =>
        reject(
          new Error(
            `service on port ${rpc.port} exited with ${code} (is ./lumora run open?):\n${log}`,
          ),
        ),
      );
    });
  } catch (err) {
    stop();
    throw err;
  }
  return { base: rpc.origin, stop, output: () => log };
}
