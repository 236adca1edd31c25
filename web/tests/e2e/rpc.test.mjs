// Real sealed calls from Chromium to the stand-in service, through the page's
// own transport and seal code.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { ROOT, launchBrowser, startService } from './harness.mjs';

const KEY = fs.readFileSync(path.join(ROOT, 'tests/vectors/test-key.txt'), 'utf8').trim();

describe('sealed RPC in a real browser', () => {
  let service;
  let browser;
  let out;

  before(async () => {
    out = fs.mkdtempSync(path.join(os.tmpdir(), 'lumora-fixture-'));
    execFileSync('npx', ['vite', 'build', '--config', 'tests/e2e/fixture/vite.config.ts'], {
      cwd: path.join(ROOT, 'web'),
      env: { ...process.env, LUMORA_FIXTURE_OUT: out },
      stdio: 'inherit',
    });
    service = await startService({ webRoot: out, keyHex: KEY });
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    await service?.stop();
    fs.rmSync(out, { recursive: true, force: true });
  });

  it('opens a sealed answer and a sealed NOT_FOUND from one batched GET', async () => {
    const page = await browser.newPage();
    const requests = [];
    page.on('request', (r) => {
      if (r.url().includes('/rpc/')) requests.push({ method: r.method(), url: r.url() });
    });
    await page.goto(`${service.url}/?key=${KEY}`);
    await page.waitForSelector('#state:text("ready")');
    const result = await page.evaluate(() => window.probe());
    assert.deepEqual(result.ping, { ok: true, value: true, timeIsDate: true, message: undefined });
    // The service's own answer for a procedure it does not have, opened by the page.
    assert.deepEqual(result.missing, { ok: false, message: '未找到该接口', code: 'NOT_FOUND' });
    assert.equal(requests.length, 1);
    assert.equal(requests[0].method, 'GET');
    assert.match(requests[0].url, /\/rpc\/system\.ping,no\.such\?batch=1&input=/);
  });

  it('fails every call on a wrong key with the transform error', async () => {
    const page = await browser.newPage();
    await page.goto(`${service.url}/?key=${'0'.repeat(64)}`);
    await page.waitForSelector('#state:text("ready")');
    const result = await page.evaluate(() => window.probe());
    // The service cannot open our inputs, and we cannot open its answers.
    assert.equal(result.ping.ok, false, JSON.stringify(result));
    assert.equal(result.missing.ok, false);
    assert.equal(
      result.ping.message,
      'Unable to transform response from server',
      JSON.stringify(result),
    );
  });
});
