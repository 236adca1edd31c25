// The boot document's Content Security Policy in a real browser: the built page served by the
// stand-in service runs through its screens without one violation, and markup that gets into
// the page cannot run script.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';

import { newWindow, shopUnderTest, waitForSettledScreen } from './harness.mjs';

// Installed before any page script: every violation the document reports, and whether the dark
// class was first set while the document was still being parsed (only the inline head script
// does that; the page's modules run after parsing).
const WATCH_POLICY = `
  window.__violations = [];
  document.addEventListener('securitypolicyviolation', (e) => {
    window.__violations.push({
      directive: e.effectiveDirective,
      blocked: e.blockedURI,
      disposition: e.disposition,
      source: e.sourceFile + ':' + e.lineNumber,
    });
  }, true);
  window.__darkWhileParsing = null;
  // The root element may not exist yet, so the whole document is watched.
  new MutationObserver((_, observer) => {
    if (!document.documentElement?.classList.contains('dark')) return;
    window.__darkWhileParsing = document.readyState === 'loading';
    observer.disconnect();
  }).observe(document, { subtree: true, attributes: true, attributeFilter: ['class'] });
`;

describe('the content security policy', () => {
  // Orders wait for a test to pay them, so the payment dialog stays put.
  const shop = shopUnderTest({ extraArgs: ['--demo-settle-seconds', '0'] });

  /** A window on the home screen, with its catalogue fetched from the service and drawn. */
  async function openHome(options) {
    const context = await newWindow(shop.browser, options);
    await context.addInitScript(WATCH_POLICY);
    const tab = await context.newPage();
    // Chromium also logs what it refuses, and what it cannot read in a policy, to the console.
    const policyMessages = [];
    tab.on('console', (m) => {
      if (/Content[- ]Security[- ]Policy/i.test(m.text())) policyMessages.push(m.text());
    });
    await tab.goto(`${shop.service.url}/index.html#/`);
    await tab.waitForSelector('[data-screen="home"] [data-pipo-soft]');
    await waitForSettledScreen(tab);
    return { context, tab, policyMessages };
  }

  const violations = (tab) => tab.evaluate(() => window.__violations);

  async function assertNoViolation(tab, policyMessages, where) {
    assert.deepEqual(await violations(tab), [], `violations on ${where}`);
    assert.deepEqual(policyMessages, [], `policy messages on ${where}`);
  }

  for (const desktop of [true, false]) {
    const form = desktop ? 'the desktop client' : 'a plain browser';
    it(`lets the page run its screens in ${form} without a violation`, async () => {
      const { context, tab, policyMessages } = await openHome({ desktop, theme: 'dark' });
      const policy = await tab.evaluate(
        () =>
          document
            .querySelector('meta[http-equiv="Content-Security-Policy"]')
            ?.getAttribute('content') ?? '',
      );
      // Only the page's own files and the boot document's inline scripts, each by its hash.
      assert.match(policy, /script-src 'self'( 'sha256-[A-Za-z0-9+/]+=*')+;/);
      assert.doesNotMatch(policy, /unsafe-eval|script-src[^;]*unsafe-inline/);
      // The head script was allowed by its hash and ran before the first paint.
      assert.equal(await tab.evaluate(() => window.__darkWhileParsing), true);
      await assertNoViolation(tab, policyMessages, 'the home screen');

      // The product screen is a chunk of its own; ordering opens the payment dialog with its QR
      // picture (drawn here as a data: address, or the service's own).
      await tab.evaluate(() => (location.hash = '#/orders/buy/d-1'));
      await tab.waitForSelector('[data-screen="product"]');
      await waitForSettledScreen(tab);
      await assertNoViolation(tab, policyMessages, 'the product screen');

      await tab.getByRole('textbox', { name: '收货邮箱' }).fill(`csp-${desktop}@example.com`);
      await tab.getByRole('button', { name: '提交订单' }).click();
      const qr = tab.getByRole('dialog').locator('img[data-qr-source]');
      await qr.waitFor();
      // A refused picture also ends up complete, only without pixels.
      await tab.waitForFunction((img) => img.complete, await qr.elementHandle(), { polling: 100 });
      await waitForSettledScreen(tab);
      await assertNoViolation(tab, policyMessages, 'the payment dialog');
      assert.ok(await qr.evaluate((img) => img.naturalWidth > 0), 'the QR picture is drawn');
      await context.close();
    });
  }

  // What an injection could add to the page, each run from the page's own world.
  const injections = [
    [
      'an inline script element',
      () => {
        const script = document.createElement('script');
        script.textContent = 'window.__injectedRan = true;';
        document.head.appendChild(script);
      },
      'script-src-elem',
    ],
    [
      'markup with an event handler attribute',
      () => {
        const box = document.createElement('div');
        box.innerHTML = '<img src="/no-such-picture.png" onerror="window.__injectedRan = true">';
        document.body.appendChild(box);
      },
      'script-src-attr',
    ],
  ];

  for (const [name, inject, directive] of injections) {
    it(`refuses to run ${name} and reports it`, async () => {
      const { context, tab, policyMessages } = await openHome({ desktop: false });
      await tab.evaluate(() => (window.__injectedRan = false));
      await tab.evaluate(inject);
      await tab.waitForFunction(
        (want) => window.__violations.some((v) => v.directive === want),
        directive,
        { polling: 100 },
      );
      assert.equal(await tab.evaluate(() => window.__injectedRan), false);
      assert.deepEqual(
        (await violations(tab)).map((v) => [v.directive, v.blocked, v.disposition]),
        [[directive, 'inline', 'enforce']],
      );
      assert.equal(policyMessages.length, 1, policyMessages.join('\n'));
      await context.close();
    });
  }
});
