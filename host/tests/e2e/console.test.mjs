// Staff in the real window: the console's keyboard shortcut opens its sign-in screen, the demo
// administrator signs in with the password the service printed on its first run, and the
// desktop navigation takes the sidebar's place.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';

import { startBuiltService } from './service.mjs';
import { closeLeftoverHosts, openHostWindow } from './webdriver.mjs';

const HOST = process.env.LUMORA_HOST;

// WebDriver key values of Control, Shift and Alt.
const CONTROL = '\uE009';
const SHIFT = '\uE008';
const ALT = '\uE00A';

// React reads input through its own value setter; type as the user would.
const TYPE_INTO = `
  const [selector, text] = arguments;
  const input = document.querySelector(selector);
  if (!input) return false;
  const set = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
  set.call(input, text);
  input.dispatchEvent(new Event('input', { bubbles: true }));
  return true;`;

describe('lumora-desktop staff console', () => {
  let service;
  let driver;

  before(async () => {
    assert.ok(HOST && fs.existsSync(HOST), 'LUMORA_HOST must name the built host');
    service = await startBuiltService();
    driver = await openHostWindow(HOST);
  });

  after(async () => {
    await driver?.quit();
    // A window its driver failed to close would go on drawing through the later files.
    closeLeftoverHosts(HOST);
    service?.stop();
  });

  it('opens with the shortcut and signs the demo administrator in', async () => {
    const printed = /demo admin: (\S+)\s+password: (\S+)/.exec(service.output());
    assert.ok(printed, 'the demo run prints the administrator once');
    const [, email, password] = printed;

    // The shortcut is heard once the page runs (not while the boot document's picture shows).
    await driver.waitFor(
      () => driver.execute(`return !!document.querySelector('#root [data-chrome-sidebar] nav');`),
      { what: "the page's own frame" },
    );
    await driver.pressKeys([CONTROL, SHIFT, ALT, 'a']);
    await driver.waitFor(
      () => driver.execute(`return !!document.querySelector('input[autocomplete="username"]');`),
      { what: 'the console sign-in' },
    );
    assert.equal(await driver.execute('return location.hash;'), '#/admin');

    assert.ok(await driver.execute(TYPE_INTO, ['input[autocomplete="username"]', email]));
    assert.ok(await driver.execute(TYPE_INTO, ['input[type="password"]', password]));
    await driver.execute(
      `[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === '登录').click();`,
    );
    await driver.waitFor(
      () =>
        driver.execute(
          `return !!document.querySelector('[data-screen="admin-console"]') &&
             !!localStorage.getItem('lumora:admin:token') &&
             !!document.querySelector('[data-chrome-sidebar] nav');`,
        ),
      { what: 'the signed-in console with its desktop navigation' },
    );
    assert.equal(await driver.execute(`return localStorage.getItem('lumora:admin:email');`), email);
  });
});
