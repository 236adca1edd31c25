// The road of a purchase in a real browser against the stand-in service: order a product,
// see the payment dialog, have the order paid through the service's development path, and land
// on the order page with the credentials.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';

import { assertAccessible, shopUnderTest } from './harness.mjs';

describe('the road of a purchase', () => {
  // Orders are paid, and orders delivered by hand are delivered, only when a test says so.
  const shop = shopUnderTest({
    extraArgs: ['--demo-settle-seconds', '0', '--demo-fulfil-seconds', '0'],
  });

  const desktopTab = (hash) => shop.open(hash);

  async function ordersOf(email) {
    const res = await fetch(
      `${shop.service.url}/api/dev/orders?email=${encodeURIComponent(email)}`,
    );
    assert.equal(res.status, 200);
    return (await res.json()).orders;
  }

  async function devOrderStep(step, orderId) {
    const res = await fetch(`${shop.service.url}/api/dev/orders/${step}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ orderId }),
    });
    assert.equal(res.status, 200, await res.text());
  }

  async function payLatest(email) {
    const [order] = await ordersOf(email);
    assert.ok(order, `an order for ${email}`);
    await devOrderStep('pay', order.orderId);
    return order.orderId;
  }

  async function order(tab, email) {
    await tab.getByRole('textbox', { name: '收货邮箱' }).fill(email);
    await tab.getByRole('button', { name: '提交订单' }).click();
    await tab.getByRole('dialog').waitFor();
  }

  it('buys a product by WeChat Pay and shows the credentials once paid', async () => {
    const email = 'wechat-buyer@example.com';
    const tab = await desktopTab('#/orders/buy/d-1');
    await assertAccessible(tab);
    await order(tab, email);
    const dialog = tab.getByRole('dialog');
    // The QR code: drawn by the page from the payment link, or the service's picture.
    await dialog.locator('canvas, img').first().waitFor();
    await assertAccessible(tab);

    const orderId = await payLatest(email);
    // The watch asks every 3 s; the paid order replaces the page with its detail.
    await tab.waitForURL(new RegExp(`#/orders/detail\\?order_id=${orderId}`), { timeout: 15_000 });
    await tab.getByRole('button', { name: '复制卡密' }).waitFor();
    const credentials = await tab.locator('textarea').first().inputValue();
    assert.match(credentials, /----/);
    assert.equal(await tab.getByRole('dialog').count(), 0);
    await assertAccessible(tab);
  });

  it('shows a processing order turn delivered while the page stays open', async () => {
    const email = 'manual-buyer@example.com';
    const tab = await desktopTab('#/orders/buy/d-3');
    await order(tab, email);
    const orderId = await payLatest(email);
    await tab.waitForURL(new RegExp(`order_id=${orderId}`), { timeout: 15_000 });
    await tab.getByText('处理中').first().waitFor();
    await devOrderStep('deliver', orderId);
    // The page asks again every 3 s.
    await tab.getByRole('button', { name: '复制卡密' }).waitFor({ timeout: 15_000 });
    assert.match(await tab.locator('textarea').first().inputValue(), /----/);
  });

  it('cannot order a product that is sold out', async () => {
    const email = 'too-late@example.com';
    const tab = await desktopTab('#/orders/buy/d-5');
    await tab.getByRole('textbox', { name: '收货邮箱' }).fill(email);
    const submit = tab.getByRole('button', { name: '提交订单' });
    if (await submit.isEnabled()) {
      await submit.click();
      await tab.getByText('库存不足').first().waitFor();
    }
    assert.equal(await tab.getByRole('dialog').count(), 0);
    assert.deepEqual(await ordersOf(email), []);
  });
});
