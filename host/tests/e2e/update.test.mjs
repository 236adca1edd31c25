// Self-update in the real window: the stand-in service offers a newer client, the account
// screen's update card finds it at start, and pressing its install button reaches the host's
// install_update command, which on this system answers that it cannot install here. The card
// says the install failed, points to the download page instead, and keeps working.
import { execFileSync } from 'node:child_process';
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';

import { openHostWindow } from './webdriver.mjs';
import { startBuiltService } from './service.mjs';

const HOST = process.env.LUMORA_HOST;
const INSTALLER = 'https://updates.example/Lumora-1.8.0.dmg';
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

// The update card, found as the region named by its title, wherever the screen places it.
const CARD = `const card = [...document.querySelectorAll('section[aria-labelledby]')].find(
  (s) => document.getElementById(s.getAttribute('aria-labelledby'))?.textContent === '应用更新');`;

// The processes the driver started, by id: the window it opened for the session.
function childrenOf(pid) {
  try {
    return execFileSync('pgrep', ['-P', String(pid)], { encoding: 'utf8' })
      .split('\n')
      .filter(Boolean)
      .map(Number);
  } catch {
    return [];
  }
}

async function offer(base, version) {
  const res = await fetch(`${base}/api/dev/app-release`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({
      version,
      notes: '启动更快',
      downloads: { macos: INSTALLER },
    }),
  });
  assert.equal(res.status, 200, await res.text());
}

function readCard(driver) {
  return driver.execute(
    `${CARD}
     if (!card) return null;
     const buttons = [...card.querySelectorAll('button')];
     return {
       status: card.querySelector('[role="status"]').textContent,
       lines: [...card.querySelectorAll('p')].map((p) => p.textContent),
       buttons: buttons.map((b) => [b.textContent, b.disabled]),
       links: [...card.querySelectorAll('a')].map((a) => [a.textContent, a.getAttribute('href')]),
       progress: document.querySelectorAll('[role="progressbar"]').length,
     };`,
  );
}

// A real click, with pointer events, on the card's button of that text.
async function pressCardButton(driver, text) {
  const found = await driver.waitFor(
    () =>
      driver.execute(
        `${CARD}
         return [...(card?.querySelectorAll('button') ?? [])].find(
           (b) => b.textContent === arguments[0] && !b.disabled) ?? null;`,
        [text],
      ),
    { what: `the card's button ${text}` },
  );
  await driver.request('POST', driver.s(`/element/${found[ELEMENT]}/click`), {});
}

describe('lumora-desktop self-update', () => {
  let service;
  let driver;

  before(async () => {
    assert.ok(HOST && fs.existsSync(HOST), 'LUMORA_HOST must name the built host');
    service = await startBuiltService();
    // 1.7.4 runs; the check at start finds 1.8.0.
    await offer(service.base, '1.8.0');
    driver = await openHostWindow(HOST);
    // The default language whatever earlier suites left in the shared data folder, and no
    // notice of the day over the screen.
    await driver.execute(
      `localStorage.removeItem('lumora:locale');
       localStorage.setItem('lumora_announcement_last_shown', new Date().toDateString());
       window.beforeReload = true;
       location.hash = '#/account';
       location.reload();`,
    );
    await driver.waitFor(
      () =>
        driver.execute('return !window.beforeReload && !!document.querySelector("[data-screen]")'),
      { what: 'the account screen after the reload' },
    );
  });

  after(async () => {
    const windows = driver ? childrenOf(driver.proc.pid) : [];
    await driver?.quit();
    // A window the session's end did not close is ended here, and only that one.
    for (const pid of windows) {
      try {
        process.kill(pid, 'SIGTERM');
      } catch {
        // already gone
      }
    }
    service?.stop();
  });

  it('offers the newer version on the account screen', async () => {
    const card = await driver.waitFor(
      async () => {
        const seen = await readCard(driver);
        return seen?.lines.includes('发现新版本 1.8.0') && seen;
      },
      { what: 'the offer on the update card' },
    );
    assert.ok(card.lines.includes('启动更快'), JSON.stringify(card.lines));
    assert.deepEqual(card.buttons, [
      ['立即更新', false],
      ['检查更新', false],
    ]);
    assert.equal(card.status, '');
  });

  it('answers the install button with the platform refusal and stays usable', async () => {
    await pressCardButton(driver, '立即更新');
    // The host refuses at once; the card does not show its words but the failure, and offers
    // the download page in place of another attempt.
    const failed = await driver.waitFor(
      async () => {
        const seen = await readCard(driver);
        return seen?.status === '自动安装失败，请手动下载安装。' && seen;
      },
      { what: 'the failed install on the card' },
    );
    assert.deepEqual(failed.buttons, [['检查更新', false]]);
    assert.equal(failed.links.length, 1);
    assert.equal(failed.links[0][0], '前往下载');
    assert.match(failed.links[0][1], /\/download$/);
    assert.equal(failed.progress, 0, 'no download is shown as running');

    // What the host answered, and that it is not left busy: a second call gets the same answer,
    // not "an update is already being installed".
    const answers = await driver.executeAsync(
      `const done = arguments[arguments.length - 1];
       const ask = () => window.hostBridge.core.invoke('install_update', { url: arguments[0] })
         .then(() => 'installed', (e) => String(e?.message ?? e));
       ask().then((first) => ask().then((second) => done([first, second])));`,
      [INSTALLER],
    );
    assert.deepEqual(answers, ['此平台不支持在应用内安装更新', '此平台不支持在应用内安装更新']);

    // The card still checks on demand and shows what it finds.
    await offer(service.base, '1.9.0');
    await pressCardButton(driver, '检查更新');
    await driver.waitFor(async () => (await readCard(driver))?.lines.includes('发现新版本 1.9.0'), {
      what: 'the newer offer after checking again',
    });
    assert.deepEqual(
      await driver.executeAsync(
        `const done = arguments[arguments.length - 1];
       window.hostBridge.app.getVersion().then(done, (e) => done(String(e)));`,
      ),
      '1.7.4',
    );
  });
});
