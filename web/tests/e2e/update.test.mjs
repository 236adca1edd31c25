// Self-update and the download page in a real browser against the stand-in service, which offers
// a newer client through its development path: the account screen's update card inside the
// desktop frame installs it through the host's command, and the download page lists the
// installers with a QR code for the phone build.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { assertAccessible, newWindow, shopUnderTest } from './harness.mjs';

const INSTALLER = 'https://updates.example/Lumora-1.8.0.dmg';
const APK = 'Lumora-1.8.0.apk';
const APK_BYTES = Buffer.from('PK\x03\x04 a stand-in Android package');
const ANDROID_UA =
  'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Mobile Safari/537.36';

// Runs after the harness's scripted bridge: keeps each command's arguments too, which the
// scripted bridge does not record.
const RECORD_COMMAND_ARGUMENTS = `
  window.__invokes = [];
  const invoke = window.hostBridge.core.invoke;
  window.hostBridge.core.invoke = (cmd, args) => {
    window.__invokes.push({ cmd, args });
    return invoke(cmd, args);
  };
`;

describe('self-update and downloads', () => {
  let downloads;
  const shop = shopUnderTest({
    extraArgs: () => {
      downloads = fs.mkdtempSync(path.join(os.tmpdir(), 'lumora-downloads-'));
      fs.writeFileSync(path.join(downloads, APK), APK_BYTES);
      return ['--downloads', downloads];
    },
  });

  before(async () => {
    const offered = await fetch(`${shop.service.url}/api/dev/app-release`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({
        version: '1.8.0',
        notes: '启动更快\n新的下载页',
        downloads: { macos: INSTALLER, android: `/downloads/${APK}` },
      }),
    });
    assert.equal(offered.status, 200, await offered.text());
  });

  after(() => {
    if (downloads) fs.rmSync(downloads, { recursive: true, force: true });
  });

  const open = (context, hash) => shop.openIn(context, hash);

  it('offers the newer client in the desktop frame and installs it through the host', async () => {
    const context = await newWindow(shop.browser);
    await context.addInitScript(RECORD_COMMAND_ARGUMENTS);
    const tab = await open(context, '#/account');
    const card = tab.locator('[data-update-card]');
    // The check at start has found the offer: 1.7.4 runs, 1.8.0 is on the service.
    await card.getByText('发现新版本 1.8.0').waitFor();
    assert.equal(await card.locator('s').textContent(), '1.7.4');
    assert.equal(await card.locator('[data-release-notes]').innerText(), '启动更快\n新的下载页');
    // The sidebar's update entry offers the same install beside the card's.
    assert.equal(await tab.getByRole('button', { name: '立即更新' }).count(), 2);

    // From the keyboard.
    await card.getByRole('button', { name: '立即更新' }).focus();
    await tab.keyboard.press('Enter');
    await card.getByText('已启动系统安装程序，请按提示完成安装。').waitFor();
    const invokes = await tab.evaluate(() => window.__invokes);
    assert.deepEqual(invokes, [{ cmd: 'install_update', args: { url: INSTALLER } }]);
    // The download strip along the top edge follows the host's progress.
    await tab.getByRole('progressbar', { name: '正在下载更新' }).waitFor();
    await context.close();
  });

  for (const theme of ['light', 'dark']) {
    it(`has no serious accessibility violation on the update card (${theme})`, async () => {
      const context = await newWindow(shop.browser, { theme });
      const tab = await open(context, '#/account');
      await tab.locator('[data-update-card]').getByText('发现新版本 1.8.0').waitFor();
      await assertAccessible(tab, {
        include: '[data-update-card]',
        label: `update card, ${theme}`,
      });
      await context.close();
    });
  }

  it('lists the installers, the phone build with a QR code, and serves the package', async () => {
    const context = await newWindow(shop.browser, { desktop: false, userAgent: ANDROID_UA });
    const tab = await open(context, '#/download');
    const card = (system) => tab.locator(`[data-os="${system}"]`);
    await card('android').getByRole('img', { name: '手机扫码安装' }).waitFor();

    assert.deepEqual(
      await tab.locator('[data-os]').evaluateAll((cards) => cards.map((c) => c.dataset.os)),
      ['windows', 'macos', 'android', 'ios'],
    );
    assert.equal(await card('macos').getByRole('link').getAttribute('href'), INSTALLER);
    const apkAddress = await card('android').getByRole('link').getAttribute('href');
    assert.equal(apkAddress, `${shop.service.url}/downloads/${APK}`);
    assert.equal(await card('windows').getByRole('link').count(), 0);
    assert.equal(await card('ios').getByRole('link').count(), 0);
    assert.equal(await card('android').getAttribute('data-recommended'), '');
    const qr = await card('android').getByRole('img').getAttribute('src');
    assert.match(qr, /^data:image\/png;base64,/);
    const drawn = await card('android')
      .getByRole('img')
      .evaluate((img) => [img.naturalWidth, img.width]);
    assert.deepEqual(drawn, [240, 96]);

    // The address behind the button and the code is one the service answers.
    const apk = await fetch(apkAddress);
    assert.equal(apk.status, 200);
    assert.equal(apk.headers.get('content-length'), String(APK_BYTES.length));
    assert.deepEqual(Buffer.from(await apk.arrayBuffer()), APK_BYTES);
    await context.close();
  });

  for (const theme of ['light', 'dark']) {
    it(`has no serious accessibility violation on the download page (${theme})`, async () => {
      const context = await newWindow(shop.browser, { theme });
      const tab = await open(context, '#/download');
      await tab.locator('[data-os="android"] img').waitFor();
      await assertAccessible(tab, { label: `download page, ${theme}` });
      await context.close();
    });
  }
});
