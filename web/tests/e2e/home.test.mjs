// The home screen in a real browser against the stand-in service: it holds still while its parts
// arrive, its hero title wraps the same while its letters rise as once it has settled, and a
// fresh browser finds the page's icon.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';

import { newWindow, shopUnderTest, waitForSettledScreen } from './harness.mjs';

// Installed before any page script: every layout shift, with the elements it moved.
const WATCH_SHIFTS = `
  window.__shifts = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      for (const source of entry.sources) {
        const node = source.node;
        const element = node && node.nodeType === 1 ? node : node?.parentElement;
        window.__shifts.push({
          element: element ? element.tagName + '.' + String(element.className).slice(0, 60) : '?',
          dy: source.currentRect.y - source.previousRect.y,
          value: entry.value,
        });
      }
    }
  }).observe({ type: 'layout-shift', buffered: true });
`;

// Widths the hero heading is set to: from a narrow phone to a desktop column.
const TITLE_WIDTHS = Array.from({ length: 25 }, (_, i) => 120 + i * 20);

/**
 * Where each letter of the hero title sits at each width: the title's text, and per width the
 * letters' places in the title grouped by line. A letter's rise is a transform, which layout
 * ignores, so a rising letter already sits on its final line.
 */
function titleLayout(widths) {
  const heading = document.querySelector('h1');
  const letters = [...heading.querySelectorAll('[data-title-letter]')];
  const byWidth = {};
  for (const width of widths) {
    heading.style.width = `${width}px`;
    const lines = [];
    let top = null;
    for (const letter of letters) {
      if (top === null || letter.offsetTop > top + 4) lines.push([]);
      top = letter.offsetTop;
      lines[lines.length - 1].push(Number(letter.dataset.titleLetter));
    }
    byWidth[width] = lines;
  }
  heading.style.width = '';
  return { title: heading.querySelector('.sr-only').textContent, byWidth };
}

/** The lines as text, for a readable failure. */
const asText = (title, lines) => lines.map((line) => line.map((i) => [...title][i]).join(''));

describe('the home screen', () => {
  const shop = shopUnderTest();

  for (const desktop of [true, false]) {
    const form = desktop ? 'the desktop client' : 'a plain browser';
    it(`does not push its filter row or grid down as its parts arrive, in ${form}`, async () => {
      const context = await newWindow(shop.browser, { desktop });
      await context.addInitScript(WATCH_SHIFTS);
      const tab = await context.newPage();
      await tab.goto(`${shop.service.url}/index.html#/`);
      await tab.waitForSelector('[data-screen="home"] [data-pipo-soft]');
      await tab.getByRole('region', { name: '最新成交' }).waitFor();
      await waitForSettledScreen(tab);
      // Rolling prices may nudge their own digits sideways; nothing may move up or down.
      const moved = (await tab.evaluate(() => window.__shifts)).filter((s) => s.dy !== 0);
      assert.deepEqual(moved, []);
      await context.close();
    });
  }

  for (const locale of ['en', 'zh', 'ja', 'ko']) {
    it(`wraps the hero title in ${locale} the same rising as settled, never inside a word`, async () => {
      const context = await newWindow(shop.browser, { desktop: false });
      await context.addInitScript((code) => localStorage.setItem('lumora:locale', code), locale);
      // The page's timers run on a clock the test moves, so the title cannot settle before its
      // rising form has been measured.
      await context.clock.install();
      const tab = await context.newPage();
      await tab.clock.pauseAt(await tab.evaluate(() => Date.now() + 1000));
      await tab.goto(`${shop.service.url}/index.html#/`);
      const letters = tab.locator('h1 [data-title-letter]');
      // Page time moves only here; 30 s of it is far more than loading the catalogue takes.
      for (let step = 0; step < 1500 && (await letters.count()) === 0; step++) {
        await tab.clock.runFor(20);
      }
      assert.ok((await letters.count()) > 0, 'the title rises letter by letter');
      await tab.evaluate(() => document.fonts.ready.then(() => undefined));
      const rising = await tab.evaluate(titleLayout, TITLE_WIDTHS);

      await tab.clock.resume();
      await tab.waitForSelector('h1 [data-title-settled]');
      const settled = await tab.evaluate(titleLayout, TITLE_WIDTHS);
      const { title } = settled;
      const words = [...title.matchAll(/\S+/gu)].map((m) => [...title.slice(0, m.index)].length);
      for (const width of TITLE_WIDTHS) {
        const lines = settled.byWidth[width];
        assert.deepEqual(
          asText(title, rising.byWidth[width]),
          asText(title, lines),
          `at ${width} px`,
        );
        if (locale === 'en' || locale === 'ko') {
          // Every line starts with a word: none is split across two lines.
          for (const line of lines) assert.ok(words.includes(line[0]), `${asText(title, lines)}`);
        }
      }
      // The narrow widths do wrap, so the comparison says something.
      assert.ok(settled.byWidth[TITLE_WIDTHS[0]].length > 1);
      await context.close();
    });
  }

  it('names its icon, so a fresh browser fetches it instead of a missing /favicon.ico', async () => {
    const context = await newWindow(shop.browser, { desktop: false });
    const tab = await context.newPage();
    const iconPath = (response) => new URL(response.url()).pathname === '/icon.svg';
    const icon = tab.waitForResponse(iconPath);
    await tab.goto(`${shop.service.url}/index.html#/`);
    const linked = await tab.evaluate(() =>
      [...document.querySelectorAll('link[rel~="icon"]')].map(
        (link) => new URL(link.href).pathname,
      ),
    );
    assert.ok(linked.includes('/icon.svg'), linked.join(', '));
    const answer = await icon;
    assert.equal(answer.status(), 200);
    assert.equal(answer.headers()['content-type'], 'image/svg+xml');
    await context.close();
  });
});
