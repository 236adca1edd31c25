// The real lumora-desktop in a real window under Xvfb (1920x1080), driven
// through WebKitWebDriver in the host's automation mode.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import { Driver, closeLeftoverHosts, openHostWindow } from './webdriver.mjs';

const HOST = process.env.LUMORA_HOST;
const DIST = process.env.LUMORA_WEB_DIST;
const USER_AGENT =
  'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) ' +
  'Version/17.4 Safari/605.1.15 LumoraApp/1.0 (desktop; macos)';

describe('lumora-desktop', () => {
  let driver;

  before(async () => {
    assert.ok(HOST && fs.existsSync(HOST), 'LUMORA_HOST must name the built host');
    assert.ok(process.env.DISPLAY, 'a display is needed');
    // The page has mounted once the locale table has loaded and a screen shows.
    driver = await openHostWindow(HOST);
  });

  after(async () => {
    await driver?.quit();
    closeLeftoverHosts(HOST);
  });

  it('opens on the in-app origin with the window sized from the monitor', async () => {
    assert.match(await driver.url(), /^lumora:\/\/app\/index\.html(#\/)?$/);
    // Work area 1920x1080 at scale 1: 64 % and 85 %, rounded to whole pixels.
    const [w, h] = await driver.execute('return [window.innerWidth, window.innerHeight]');
    assert.deepEqual([w, h], [1229, 918]);
    // Centred on the screen.
    const rect = await driver.windowRect();
    assert.ok(Math.abs(rect.x - (1920 - rect.width) / 2) <= 1, JSON.stringify(rect));
    assert.ok(Math.abs(rect.y - (1080 - rect.height) / 2) <= 1, JSON.stringify(rect));
  });

  it('shows the fixed user agent and marks the root as the desktop shell', async () => {
    const [ua, shell, native, platform, standalone] = await driver.execute(
      `const d = document.documentElement.dataset;
       return [navigator.userAgent, d.appShell, d.nativeApp, d.platform, d.standalone];`,
    );
    assert.equal(ua, USER_AGENT);
    assert.equal(ua.length, 148);
    assert.equal(shell, 'desktopShell');
    assert.equal(native, '1');
    assert.equal(platform, 'macos');
    assert.equal(standalone, '1');
  });

  it('answers the bridge and refuses what is not granted', async () => {
    const results = await driver.executeAsync(
      `const done = arguments[arguments.length - 1];
       const settle = (p) => p.then((v) => ['ok', v], (e) => ['err', String(e)]);
       Promise.all([
         settle(window.hostBridge.app.getVersion()),
         settle(window.hostBridge.core.invoke('delete_everything', {})),
         settle(window.hostInternals.invoke('window:set_title', { title: 'x' })),
         settle(window.hostBridge.window.getCurrentWindow().isMaximized()),
       ]).then(done);`,
    );
    assert.deepEqual(results[0], ['ok', '1.7.4']);
    assert.equal(results[1][0], 'err');
    assert.equal(results[2][0], 'err');
    assert.deepEqual(results[3], ['ok', false]);
  });

  it('ignores messages that do not come from its own bridge', async () => {
    // Posting straight to the message channel skips the bridge's token.
    // The host handles messages in order, so once a call through the bridge has come back the
    // one before it has been dealt with.
    const version = await driver.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.webkit.messageHandlers.lumoraBridge.postMessage({ id: 1, operation: 'window:close', args: {} });
       window.hostBridge.app.getVersion().then(done, (e) => done(String(e)));`,
    );
    assert.equal(version, '1.7.4');
    assert.equal(await driver.execute('return document.title'), '万特利');
    assert.equal((await driver.windowHandles()).length, 1);
  });

  it('redirects #/orders to #/orders/search', async () => {
    await driver.navigate('lumora://app/index.html#/orders');
    await driver.waitFor(async () => (await driver.url()).endsWith('#/orders/search'), {
      what: '#/orders/search',
    });
    // The order screens are a chunk of their own: the screen follows the address a moment later.
    await driver.waitFor(
      () => driver.execute('return document.querySelector("[data-screen]")?.dataset.screen === "orderSearch"'),
      { what: 'the order search screen' },
    );
  });

  it('serves a message table with its full plain length', async () => {
    const name = fs.readdirSync(path.join(DIST, 'assets')).find((f) => /^zh-.*\.js$/.test(f));
    assert.ok(name, 'the page build has a Chinese message table');
    const plain = fs.statSync(path.join(DIST, 'assets', name)).size;
    const [status, length, type, cors] = await driver.executeAsync(
      `const done = arguments[arguments.length - 1];
       fetch('/assets/' + arguments[0]).then(async (r) =>
         done([r.status, (await r.arrayBuffer()).byteLength, r.headers.get('content-type'),
               r.headers.get('access-control-allow-origin')]),
         (e) => done(['error', String(e)]));`,
      [name],
    );
    assert.equal(status, 200);
    assert.equal(length, plain);
    assert.equal(type, 'text/javascript');
    assert.equal(cors, 'lumora://app');
  });

  it('answers unknown paths with the boot document', async () => {
    const text = await driver.executeAsync(
      `const done = arguments[arguments.length - 1];
       fetch('/assets/missing-00000000.js').then((r) => r.text()).then(done, (e) => done(String(e)));`,
    );
    assert.match(text, /<div id="root"><\/div>/);
  });

  it('keeps the main frame on the in-app origin', async () => {
    await driver.execute(`location.href = 'file:///etc/hostname';`);
    await new Promise((r) => setTimeout(r, 500));
    assert.match(await driver.url(), /^lumora:\/\/app\//);
    const opened = await driver.execute(`return window.open('lumora://app/index.html') === null`);
    assert.equal(opened, true);
    assert.equal((await driver.windowHandles()).length, 1);
  });
});

describe('lumora-desktop without --automation', () => {
  it('cannot be driven', async () => {
    const driver = await Driver.start();
    try {
      // The driver starts the host and waits for it to accept automation,
      // which a host started without the flag never does.
      await assert.rejects(driver.newSession(HOST, [], { timeout: 8000 }));
    } finally {
      await driver.quit();
      // The driver leaves the window it started behind; close it.
      closeLeftoverHosts(HOST, []);
    }
  });
});
