// The page's title bar and window operations reaching the real window. Moving and maximising
// are the window manager's work, so this suite runs one (openbox) on the test display and
// drives the pointer at the X level (xdotool), as a person would.
import { execFileSync, spawn } from 'node:child_process';
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';

import { closeLeftoverHosts, openHostWindow } from './webdriver.mjs';

const HOST = process.env.LUMORA_HOST;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function xdotool(...args) {
  return execFileSync('xdotool', args.map(String), { encoding: 'utf8' }).trim();
}

function rootProperty(name) {
  try {
    return execFileSync('xprop', ['-root', name], { encoding: 'utf8' });
  } catch {
    return '';
  }
}

async function waitUntil(check, what, timeout = 15000) {
  const end = Date.now() + timeout;
  while (!check()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

/** The X window's position and size as the window manager keeps them. */
function geometry(win) {
  const out = xdotool('getwindowgeometry', '--shell', win);
  const v = Object.fromEntries(out.split('\n').map((line) => line.split('=')));
  return { x: +v.X, y: +v.Y, width: +v.WIDTH, height: +v.HEIGHT };
}

describe('lumora-desktop window operations', () => {
  let wm;
  let driver;
  let win;

  before(async () => {
    assert.ok(HOST && fs.existsSync(HOST), 'LUMORA_HOST must name the built host');
    wm = spawn('openbox', ['--sm-disable'], { stdio: 'ignore' });
    // A window mapped before the manager runs stays unmanaged: wait until openbox has
    // announced itself on the root window.
    await waitUntil(() => /window id/.test(rootProperty('_NET_SUPPORTING_WM_CHECK')), 'openbox');
    driver = await openHostWindow(HOST);
    await driver.waitFor(
      () => {
        win = xdotool('search', '--onlyvisible', '--name', '万特利').split('\n')[0];
        return !!win;
      },
      { what: 'the host window' },
    );
  });

  after(async () => {
    await driver?.quit();
    closeLeftoverHosts(HOST);
    wm?.kill();
  });

  /**
   * Where the title bar's brand sits, relative to the X window: the page's own title bar, once
   * it has taken over from the boot document's picture of it (which takes no presses).
   */
  async function titleBarPoint() {
    await driver.waitFor(
      () => driver.execute(`return !!document.querySelector('#root [data-window-drag-region]');`),
      { what: "the page's title bar" },
    );
    const [x, y] = await driver.execute(
      `const bar = document.querySelector('#root [data-window-drag-region]');
       const r = bar.getBoundingClientRect();
       return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];`,
    );
    return { x, y };
  }

  it('moves the window when the title bar is dragged', async () => {
    const before = geometry(win);
    const at = await titleBarPoint();
    xdotool('mousemove', '--window', win, at.x, at.y);
    xdotool('mousedown', 1);
    await sleep(300);
    xdotool('mousemove_relative', '--', 40, 30);
    await sleep(200);
    xdotool('mousemove_relative', '--', 60, 70);
    await sleep(300);
    xdotool('mouseup', 1);
    await driver.waitFor(() => geometry(win).x !== before.x, { what: 'the window to move' });
    const moved = geometry(win);
    assert.ok(Math.abs(moved.x - before.x - 100) <= 2, `${JSON.stringify({ before, moved })}`);
    assert.ok(Math.abs(moved.y - before.y - 100) <= 2, `${JSON.stringify({ before, moved })}`);
  });

  it('maximises and restores on a double click of the title bar', async () => {
    const before = geometry(win);
    const at = await titleBarPoint();
    xdotool('mousemove', '--window', win, at.x, at.y);
    xdotool('click', '--repeat', 2, '--delay', 80, 1);
    await driver.waitFor(() => geometry(win).width >= 1900, { what: 'the window to maximise' });
    const isMax = () =>
      driver.executeAsync(
        'const done = arguments[0]; hostBridge.window.getCurrentWindow().isMaximized().then(done);',
      );
    assert.equal(await isMax(), true);
    // Far enough apart that the next two clicks count as a new double click, not as a third.
    await sleep(800);
    xdotool('mousemove', '--window', win, at.x, at.y);
    xdotool('click', '--repeat', 2, '--delay', 80, 1);
    await driver.waitFor(() => geometry(win).width === before.width, { what: 'the window to restore' });
    assert.equal(await isMax(), false);
  });

  it('carries out the window buttons’ minimise, maximise and close', async () => {
    const call = (op) =>
      driver.executeAsync(
        `const done = arguments[arguments.length - 1];
         hostBridge.window.getCurrentWindow()[arguments[0]]().then(() => done('ok'), (e) => done(String(e)));`,
        [op],
      );
    const ask = (op) =>
      driver.executeAsync(
        `const done = arguments[arguments.length - 1];
         hostBridge.window.getCurrentWindow()[arguments[0]]().then(done, (e) => done(String(e)));`,
        [op],
      );
    assert.equal(await call('toggleMaximize'), 'ok');
    await driver.waitFor(() => ask('isMaximized'), { what: 'maximised' });
    assert.equal(await call('toggleMaximize'), 'ok');
    await driver.waitFor(async () => (await ask('isMaximized')) === false, { what: 'restored' });
    assert.equal(await call('minimize'), 'ok');
    await driver.waitFor(() => ask('isMinimized'), { what: 'minimised' });
    xdotool('windowactivate', win);
    await driver.waitFor(async () => (await ask('isMinimized')) === false, { what: 'shown again' });
    // Closing ends the window and with it the process.
    await driver.execute('hostBridge.window.getCurrentWindow().close(); return null;').catch(() => {});
    await driver.waitFor(
      () => {
        try {
          execFileSync('pgrep', ['-x', '-f', `${HOST} --automation`]);
          return false;
        } catch {
          return true;
        }
      },
      { what: 'the host to exit' },
    );
  });
});
