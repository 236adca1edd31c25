// The page's frame in a real browser against the stand-in service: the desktop chrome under the
// host's user agent, languages and themes that survive a reload, a sign-in shared between
// windows, presence reports, and accessibility of the home frame.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';

import { assertAccessible, newWindow, shopUnderTest } from './harness.mjs';

describe('the page frame', () => {
  const shop = shopUnderTest();

  const desktopContext = (options) => newWindow(shop.browser, options);
  const browserContext = (options) => newWindow(shop.browser, { desktop: false, ...options });

  const open = (context, hash) => shop.openIn(context, hash);

  const sidebarWidth = (tab) =>
    tab.evaluate(() =>
      document.documentElement.style.getPropertyValue('--desktop-sidebar-w').trim(),
    );

  it('shows the desktop chrome only inside the desktop client', async () => {
    const desktop = await desktopContext();
    const tab = await open(desktop);
    await tab.locator('[data-window-drag-region]').first().waitFor();
    for (const entry of ['首页', '订单', '充值', '客服']) {
      await tab
        .getByRole('navigation', { name: '主导航' })
        .getByText(entry, { exact: true })
        .waitFor();
    }
    assert.equal(await sidebarWidth(tab), '180px');
    await tab.getByRole('button', { name: '折叠菜单' }).click();
    assert.equal(await sidebarWidth(tab), '56px');
    // The sidebar's entries lead somewhere real.
    await tab.getByRole('button', { name: '展开菜单' }).click();
    await tab.getByRole('link', { name: '订单' }).first().click();
    await tab.waitForSelector('[data-screen="orderSearch"]');
    assert.match(tab.url(), /#\/orders\/search$/);
    await desktop.close();

    const plain = await browserContext();
    const web = await open(plain);
    assert.equal(await web.locator('[data-window-drag-region]').count(), 0);
    await plain.close();
  });

  it('keeps the chosen language and theme over a reload', async () => {
    const context = await desktopContext();
    const tab = await open(context);
    await tab.getByRole('button', { name: '语言' }).click();
    await tab
      .getByRole('menuitemradio', { name: 'English' })
      .or(tab.getByRole('menuitem', { name: 'English' }))
      .click();
    await tab.getByRole('button', { name: 'Collapse menu' }).waitFor();
    // Automatic → light → dark.
    await tab.getByRole('button', { name: 'Switch to light theme' }).click();
    await tab.getByRole('button', { name: 'Switch to dark theme' }).click();
    assert.equal(
      await tab.evaluate(() => document.documentElement.classList.contains('dark')),
      true,
    );

    await tab.reload();
    await tab.waitForSelector('[data-screen]');
    assert.equal(await tab.evaluate(() => localStorage.getItem('lumora:locale')), 'en');
    assert.equal(await tab.evaluate(() => localStorage.getItem('lumora:theme')), 'dark');
    assert.equal(
      await tab.evaluate(() => document.documentElement.classList.contains('dark')),
      true,
    );
    await tab.getByText('Vantry').first().waitFor();
    await context.close();
  });

  it('signs in every window when one of them stores a token', async () => {
    const res = await fetch(`${shop.service.url}/api/dev/customer-session`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ email: 'buyer@example.com' }),
    });
    assert.equal(res.status, 200);
    const { sessionToken } = await res.json();

    const context = await desktopContext();
    const first = await open(context);
    const second = await open(context);
    // Signed out until the other window stores its token.
    await second.getByRole('button', { name: '登录' }).first().waitFor();
    await first.evaluate(
      (token) => localStorage.setItem('lumora:customer:token', token),
      sessionToken,
    );
    // The other window hears the storage event and asks the service who this is.
    await second.getByRole('button', { name: /\$0\.00/ }).waitFor();
    await second.getByRole('button', { name: /\$0\.00/ }).click();
    await second.getByText('buyer@example.com').waitFor();
    await context.close();
  });

  it('reports presence with the position named by the built-in geocoder', async () => {
    const context = await browserContext({
      geolocation: { latitude: 31.23, longitude: 121.47 },
      permissions: ['geolocation'],
    });
    const tab = await open(context, '#/orders/search');
    const visitorId = await tab.evaluate(() => localStorage.getItem('lumora:visitorId'));
    assert.ok(visitorId);
    let seen;
    for (let i = 0; i < 50 && !seen?.geoCountry; i++) {
      const list = await (await fetch(`${shop.service.url}/api/dev/presence`)).json();
      seen = list.visitors.find((v) => v.visitorId === visitorId);
      if (!seen?.geoCountry) await new Promise((r) => setTimeout(r, 200));
    }
    assert.equal(seen.path, '#/orders/search');
    assert.equal(seen.geoCountry, 'CN');
    assert.ok(Math.abs(seen.lat - 31.23) < 1e-6);
    assert.match(seen.place, /上海/);
    await context.close();
  });

  /** The product cards on screen, each with what kind of card it is. */
  const cardsOnScreen = (tab) =>
    tab.evaluate(() =>
      [...document.querySelectorAll('[data-pipo-soft]')].map((card) => {
        const href = card.querySelector('a[href]')?.getAttribute('href') ?? '';
        const key = href.match(/\/orders\/buy\/([ad]-\d+)/)?.[1];
        const soldOut = card.querySelector('[data-sold-out]') !== null;
        const formerPrice = card.querySelector('s') !== null;
        const title = card.querySelector('[data-card-title]')?.textContent ?? '';
        const kind = soldOut
          ? 'sold out'
          : key?.startsWith('a-')
            ? 'partner'
            : formerPrice
              ? 'variants'
              : 'standard';
        return {
          id: key ?? `sold out: ${title}`,
          kind: `${kind}${formerPrice ? ', former price' : ''}`,
        };
      }),
    );

  async function showCatalogue(context) {
    const tab = await open(context);
    await tab.locator('[data-pipo-soft]').first().waitFor();
    return tab;
  }

  /** Every page of the desktop grid, checked with axe; the cards of all pages. */
  async function checkEveryPage(tab, label) {
    const cards = [];
    const pager = tab.getByRole('navigation', { name: '分页' });
    for (let page = 1; ; page++) {
      await assertAccessible(tab, { label: `${label}, page ${page}` });
      cards.push(...(await cardsOnScreen(tab)));
      const next = pager.getByRole('button', { name: /下一页/ });
      if ((await pager.count()) === 0 || !(await next.isEnabled())) return cards;
      const first = await tab.locator('[data-pipo-soft]').first().textContent();
      await next.click();
      await tab.waitForFunction(
        (was) => document.querySelector('[data-pipo-soft]')?.textContent !== was,
        first,
      );
    }
  }

  for (const theme of ['light', 'dark']) {
    it(`has no serious accessibility violation on the home frame, any page or card (${theme})`, async () => {
      const plain = await browserContext({ theme });
      const whole = await showCatalogue(plain);
      await assertAccessible(whole, { label: `the whole grid (${theme}, browser)` });
      const all = await cardsOnScreen(whole);
      await plain.close();

      const desktop = await desktopContext({ theme });
      const paged = await checkEveryPage(await showCatalogue(desktop), `home (${theme}, desktop)`);
      await desktop.close();

      // The pages together show the whole grid, once each.
      assert.deepEqual(
        paged.map((c) => c.id),
        all.map((c) => c.id),
      );
      const kinds = new Set(all.map((c) => c.kind));
      for (const kind of [
        'standard',
        'variants, former price',
        'partner, former price',
        'sold out',
        'sold out, former price',
      ]) {
        assert.ok(kinds.has(kind), `a ${kind} card among ${[...kinds].join('; ')}`);
      }
    });
  }
});
