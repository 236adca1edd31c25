// The desktop window's first picture comes from the boot document: its frame and the home
// header are drawn before the main script runs, in the stored language and theme, and the page
// takes over in place.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';

import { newWindow, shopUnderTest } from './harness.mjs';

/** Where the frame's landmarks sit and what they say, read from the boot frame or the page. */
function landmarks(scope) {
  const root = document.querySelector(scope);
  const box = (selector) => {
    const element = root.querySelector(selector);
    if (!element) return null;
    const r = element.getBoundingClientRect();
    return { x: r.x, y: r.y, w: r.width, h: r.height, text: element.textContent.trim() };
  };
  return {
    titleBar: box('header[data-window-drag-region]'),
    firstEntry: box('[data-chrome-sidebar] nav li'),
    heading: box('[data-screen="home"] h1'),
    description: box('[data-screen="home"] p'),
  };
}

describe('the boot frame', () => {
  const shop = shopUnderTest();

  for (const [locale, theme] of [
    ['en', 'dark'],
    ['ko', 'light'],
  ]) {
    it(`shows the frame in ${locale} and ${theme} before the main script, then hands over in place`, async () => {
      const context = await newWindow(shop.browser, { theme });
      await context.addInitScript((code) => localStorage.setItem('lumora:locale', code), locale);
      // The main script is held back until the boot frame has been read.
      let release;
      const held = new Promise((resolve) => (release = resolve));
      await context.route(/\/assets\/index-[^/]+\.js$/, async (route) => {
        await held;
        await route.continue();
      });
      const tab = await context.newPage();
      await tab.goto(`${shop.service.url}/index.html#/`, { waitUntil: 'domcontentloaded' });
      await tab.waitForSelector('#boot-frame [data-screen="home"] h1');

      const early = await tab.evaluate(landmarks, '#boot-frame');
      const state = await tab.evaluate(() => ({
        dark: document.documentElement.classList.contains('dark'),
        inert: document.getElementById('boot-frame').inert,
        pageRan: document.querySelector('#root').childElementCount > 0,
      }));
      assert.deepEqual(state, { dark: theme === 'dark', inert: true, pageRan: false });
      for (const [name, box] of Object.entries(early)) assert.ok(box?.text, `${name} is drawn`);

      release();
      await tab.waitForSelector('#boot-frame', { state: 'detached' });
      const late = await tab.evaluate(landmarks, '#root');
      assert.deepEqual(late, early, 'the page draws the same frame in the same places');
      // The title was on screen already: it does not rise in a second time.
      assert.equal(await tab.locator('h1 [data-title-settled]').count(), 1);
      await context.close();
    });
  }

  it('leaves other screens and plain browsers to the page', async () => {
    for (const [desktop, hash] of [
      [true, '#/orders/search'],
      [false, '#/'],
    ]) {
      const context = await newWindow(shop.browser, { desktop });
      const tab = await context.newPage();
      await tab.goto(`${shop.service.url}/index.html${hash}`);
      await tab.waitForSelector('#root main');
      assert.equal(await tab.locator('#boot-frame').count(), 0, `${desktop} ${hash}`);
      await context.close();
    }
  });
});
