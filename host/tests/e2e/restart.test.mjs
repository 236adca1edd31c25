// Language and theme are chosen in one run of the window and must still hold in the next: the
// page keeps them in the web view's storage, which the host keeps in its data folder.
import { after, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';

import { closeLeftoverHosts, openHostWindow } from './webdriver.mjs';

const HOST = process.env.LUMORA_HOST;

function frame(driver) {
  return driver.execute(`return {
    english: !!document.querySelector('button[aria-label="Collapse menu"]'),
    dark: document.documentElement.classList.contains('dark'),
    stored: [localStorage.getItem('lumora:locale'), localStorage.getItem('lumora:theme')],
  };`);
}

describe('lumora-desktop over a restart', () => {
  let driver;

  after(async () => {
    await driver?.quit();
    closeLeftoverHosts(HOST);
  });

  it('keeps the language and theme chosen in the window', async () => {
    assert.ok(HOST && fs.existsSync(HOST), 'LUMORA_HOST must name the built host');
    driver = await openHostWindow(HOST);
    // Start from the defaults whatever earlier suites left in the shared data folder.
    await driver.execute(
      `localStorage.removeItem('lumora:locale'); localStorage.removeItem('lumora:theme');
       window.beforeReload = true; location.reload();`,
    );
    await driver.waitFor(
      () => driver.execute('return !window.beforeReload && !!document.querySelector("[data-screen]")'),
      { what: 'the first screen after the reload' },
    );

    await driver.click('button[aria-label="语言"]');
    await driver.click('[role="menuitemradio"][lang="en"]');
    await driver.waitFor(async () => (await frame(driver)).english, { what: 'English' });
    // Automatic → light → dark.
    await driver.click('button[aria-label="Switch to light theme"]');
    await driver.click('button[aria-label="Switch to dark theme"]');
    assert.equal((await frame(driver)).dark, true);

    await driver.quit();
    driver = await openHostWindow(HOST);
    // The frame may draw a moment after the first screen; give it that moment, then compare
    // what was last seen, so a failure shows what the window came back with.
    const expected = { english: true, dark: true, stored: ['en', 'dark'] };
    let seen;
    await driver
      .waitFor(
        async () => {
          seen = await frame(driver);
          return JSON.stringify(seen) === JSON.stringify(expected);
        },
        { what: 'English and dark' },
      )
      .catch(() => {});
    assert.deepEqual(seen, expected);
  });
});
