// The page's frame in a real browser against the stand-in service: the desktop chrome under the
// host's user agent, languages and themes that survive a reload, a sign-in shared between
// windows, presence reports, and accessibility of the home frame.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import AxeBuilder from '@axe-core/playwright';

import {
  HOST_USER_AGENT,
  NOTICE_ALREADY_SEEN,
  SCRIPTED_HOST_BRIDGE,
  TEST_KEY,
  launchBrowser,
  startService,
  testPage,
} from './harness.mjs';

describe('the page frame', () => {
  let page;
  let service;
  let browser;

  before(async () => {
    page = testPage();
    service = await startService({ webRoot: page.dir, keyHex: TEST_KEY });
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    await service?.stop();
    page?.remove();
  });

  /** A window of the desktop client: the host's user agent and a bridge that records calls. */
  async function desktopContext(options = {}) {
    const context = await browser.newContext({ userAgent: HOST_USER_AGENT, ...options });
    await context.addInitScript(SCRIPTED_HOST_BRIDGE);
    await context.addInitScript(NOTICE_ALREADY_SEEN);
    return context;
  }

  /** A plain browser window. */
  async function browserContext(options = {}) {
    const context = await browser.newContext(options);
    await context.addInitScript(NOTICE_ALREADY_SEEN);
    return context;
  }

  async function open(context, hash = '#/') {
    const tab = await context.newPage();
    await tab.goto(`${service.url}/index.html${hash}`);
    await tab.waitForSelector('[data-screen]');
    return tab;
  }

  const sidebarWidth = (tab) =>
    tab.evaluate(() =>
      document.documentElement.style.getPropertyValue('--desktop-sidebar-w').trim(),
    );

  it('shows the desktop chrome only inside the desktop client', async () => {
    const desktop = await desktopContext();
    const tab = await open(desktop);
    assert.ok(await tab.locator('[data-window-drag-region]').first().isVisible());
    for (const entry of ['首页', '订单', '充值', '客服']) {
      assert.ok(
        await tab
          .getByRole('navigation', { name: '主导航' })
          .getByText(entry, { exact: true })
          .isVisible(),
        entry,
      );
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
    assert.ok(await tab.getByText('Vantry').first().isVisible());
    await context.close();
  });

  it('signs in every window when one of them stores a token', async () => {
    const res = await fetch(`${service.url}/api/dev/customer-session`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ email: 'buyer@example.com' }),
    });
    assert.equal(res.status, 200);
    const { sessionToken } = await res.json();

    const context = await desktopContext();
    const first = await open(context);
    const second = await open(context);
    assert.ok(await second.getByRole('button', { name: '登录' }).first().isVisible());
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
      const list = await (await fetch(`${service.url}/api/dev/presence`)).json();
      seen = list.visitors.find((v) => v.visitorId === visitorId);
      if (!seen?.geoCountry) await new Promise((r) => setTimeout(r, 200));
    }
    assert.equal(seen.path, '#/orders/search');
    assert.equal(seen.geoCountry, 'CN');
    assert.ok(Math.abs(seen.lat - 31.23) < 1e-6);
    assert.match(seen.place, /上海/);
    await context.close();
  });

  for (const theme of ['light', 'dark']) {
    it(`has no serious accessibility violation on the home frame (${theme})`, async () => {
      const context = await desktopContext();
      await context.addInitScript((t) => localStorage.setItem('lumora:theme', t), theme);
      const tab = await open(context);
      const results = await new AxeBuilder({ page: tab }).analyze();
      const bad = results.violations.filter(
        (v) => v.impact === 'serious' || v.impact === 'critical',
      );
      assert.deepEqual(
        bad.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`),
        [],
      );
      await context.close();
    });
  }
});
