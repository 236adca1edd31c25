// The stand-in service under load, on loopback: starts lumora-service on a
// demo store, runs service_load against it and turns its JSON lines into
// rows. Run alone with `node bench/service.mjs --build <build dir>`.
import { execFile, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs, promisify } from 'node:util';

const keyFile = fileURLToPath(new URL('../tests/vectors/test-key.txt', import.meta.url));
const budgets = JSON.parse(fs.readFileSync(new URL('./budgets.json', import.meta.url), 'utf8'));
const group = 'service (loopback)';

function startService(binary, dir) {
  return new Promise((resolve, reject) => {
    const child = spawn(
      binary,
      ['--port', '0', '--db', path.join(dir, 'bench.db'), '--seal-key-file', keyFile, '--demo'],
      { stdio: ['ignore', 'pipe', 'ignore'] },
    );
    let out = '';
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error('lumora-service did not start within 20 s'));
    }, 20000);
    child.stdout.on('data', (d) => {
      out += d;
      const port = out.match(/listening on http:\/\/127\.0\.0\.1:(\d+)/)?.[1];
      if (port) {
        clearTimeout(timer);
        resolve({ child, port });
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`lumora-service exited ${code} before listening`));
    });
  });
}

const ms = (x) => (x < 0 ? '—' : `${x.toFixed(2)} ms`);

export async function serviceBench(build, row) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lumora-service-bench-'));
  const { child, port } = await startService(path.join(build, 'service/lumora-service'), dir);
  let stdout;
  try {
    ({ stdout } = await promisify(execFile)(
      path.join(build, 'bench/service_load'),
      ['--port', port, '--key-file', keyFile],
      { timeout: 180000 },
    ));
  } finally {
    child.kill('SIGTERM');
    fs.rmSync(dir, { recursive: true, force: true });
  }
  const lines = stdout.trim().split('\n').map((l) => JSON.parse(l));
  const load = (scenario, clients) => lines.find((l) => l.scenario === scenario && l.clients === clients);
  for (const scenario of ['keep-alive', 'close']) {
    for (const clients of [1, 8, 32]) {
      const r = load(scenario, clients);
      const how = scenario === 'keep-alive' ? 'each on one kept-alive connection' : 'a fresh connection per request';
      const failed = r.failed ? `, ${r.failed} failed` : '';
      row(group, `catalogue query, ${clients} client${clients > 1 ? 's' : ''}, ${how}`,
        `${r.rps.toFixed(0)} req/s, p50 ${ms(r.p50)}, p99 ${ms(r.p99)}${failed}`);
    }
  }
  const kept = load('keep-alive', 1).p50;
  const fresh = load('close', 1).p50;
  const ratio = kept / fresh;
  const keptLimit = budgets.serviceKeptAliveOverFresh;
  row(group, 'p50 kept-alive / fresh connection (1 client)', ratio.toFixed(2), `≤ ${keptLimit.toFixed(2)}`,
    kept > 0 && ratio <= keptLimit ? 'ok' : 'MISSED');

  const c = lines.find((l) => l.scenario === 'crowded');
  row(group, 'catalogue query on a fresh connection, idle service (p50)', ms(c.alone_p50));
  const answered = `${c.crowded_answered} of ${c.crowded_answered + c.crowded_failed} answered within ${c.limit_ms / 1000} s`;
  const crowdedRatio = c.crowded_p50 / c.alone_p50;
  row(group, `the same beside ${c.idle} idle kept-alive and ${c.slow} slow-header connections (p50)`,
    c.crowded_p50 < 0
      ? `none answered (${answered})`
      : `${ms(c.crowded_p50)} (${crowdedRatio.toFixed(2)}× idle), ${answered}`,
    `≤ ${budgets.serviceCrowdedOverIdle}× idle`,
    c.crowded_p50 > 0 && c.crowded_failed === 0 && crowdedRatio <= budgets.serviceCrowdedOverIdle ? 'ok' : 'MISSED');
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const { values } = parseArgs({ options: { build: { type: 'string', default: 'build' } } });
  await serviceBench(values.build, (g, name, value, goal = '', verdict = '') =>
    console.log(`| ${g} | ${name} | ${value} | ${goal} | ${verdict} |`));
}
