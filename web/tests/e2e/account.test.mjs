// A buyer's account in a real browser against the stand-in service: sign in with a code read
// from the demo outbox, set a password, sign out and back in with it; top the balance up by
// WeChat Pay and by crypto, paid through the service's development path, and see the balance and
// the ledger move exactly once; find the account's orders by e-mail and in the history.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';

import { assertAccessible, shopUnderTest } from './harness.mjs';

const TOKEN_KEY = 'lumora:customer:token';

describe('a customer account', () => {
  // Nothing pays itself: a recharge is paid only when a test says so.
  const shop = shopUnderTest({
    extraArgs: ['--demo-settle-seconds', '0', '--demo-fulfil-seconds', '0'],
  });

  async function balanceShown(tab) {
    const text = await tab.locator('[data-screen="account"]').innerText();
    const m = text.match(/\$(\d+\.\d{2})/);
    return m ? Number(m[1]) : null;
  }

  it('signs in by code, sets a password, and signs back in with it', async () => {
    const email = 'new-buyer@example.com';
    const tab = await shop.open('#/account', { desktop: false });
    await assertAccessible(tab, { label: 'account, signed out' });
    await shop.signInByCode(tab.locator('main'), email);
    await tab.getByRole('link', { name: /余额充值/ }).waitFor();
    assert.equal(await balanceShown(tab), 0);

    await tab.getByRole('link', { name: /登录密码/ }).click();
    const main = tab.locator('main');
    await main.getByText('设置登录密码').waitFor();
    const password = 'correct horse 42';
    await main.getByPlaceholder('新密码（至少 8 位）').fill(password);
    await main.getByPlaceholder('确认新密码').fill(password);
    await main.getByRole('button', { name: '保存' }).click();
    await tab.getByText('密码已保存').first().waitFor();
    // The session is read again: the form now asks for the current password.
    await main.getByPlaceholder('当前密码').waitFor();

    await tab.goto(`${shop.service.url}/index.html#/account`);
    await main.getByRole('button', { name: '退出登录' }).click();
    await main.getByRole('tab', { name: '密码登录' }).click();
    await main.getByRole('textbox', { name: '邮箱' }).fill(email);
    await main.getByPlaceholder('密码', { exact: true }).fill('not the password');
    await main.getByRole('button', { name: '登录', exact: true }).click();
    // A wrong password says so and keeps the buyer signed out.
    await tab.locator('[data-sonner-toast][data-type="error"]').first().waitFor();
    assert.equal(await tab.evaluate((k) => localStorage.getItem(k), TOKEN_KEY), null);
    await main.getByPlaceholder('密码', { exact: true }).fill(password);
    await main.getByRole('button', { name: '登录', exact: true }).click();
    await tab.getByRole('link', { name: /余额充值/ }).waitFor();
    assert.match(await tab.locator('[data-screen="account"]').innerText(), new RegExp(email));
    await shop.accessibleInBothThemes(tab, [
      ['#/account', '余额充值'],
      ['#/account/security', '修改密码'],
    ]);
  });

  it('recharges by WeChat Pay and by crypto, credited once each', async () => {
    const email = 'recharging-buyer@example.com';
    const tab = await shop.open('#/account/recharge');
    await shop.signInByCode(tab.locator('main'), email);
    const main = tab.locator('main');
    const amount = main.getByRole('textbox', { name: '充值金额（美元）' });
    await amount.waitFor();
    const token = await tab.evaluate((k) => localStorage.getItem(k), TOKEN_KEY);

    async function recharge(dollars, method) {
      await amount.fill(String(dollars));
      if (method === 'crypto') await main.getByRole('button', { name: /加密货币/ }).click();
      const submit = main.getByRole('button', { name: '立即充值' });
      await submit.click();
      await tab.getByRole('dialog').waitFor();
      const { recharges } = await (
        await fetch(`${shop.service.url}/api/dev/recharges?email=${encodeURIComponent(email)}`)
      ).json();
      const [newest] = recharges;
      assert.ok(newest, 'the recharge in the service');
      await shop.dev('/api/dev/recharges/pay', { orderId: newest.orderId });
      // The dialog asks every 3 s; the credited recharge closes it with a toast.
      await tab.getByText('充值成功').first().waitFor({ timeout: 15_000 });
      await tab.getByRole('dialog').waitFor({ state: 'detached' });
      return newest.orderId;
    }

    const wechat = await recharge(50, 'wechat');
    const crypto = await recharge(30, 'crypto');

    // Asking again after the credit, by both of the page's paths, moves nothing.
    for (const orderId of [wechat, crypto]) {
      const res = await fetch(`${shop.service.url}/api/recharge/settle`, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ sessionToken: token, orderId }),
      });
      assert.equal(res.status, 200);
    }

    await tab.goto(`${shop.service.url}/index.html#/account`);
    await tab.getByRole('link', { name: /余额充值/ }).waitFor();
    assert.equal(await balanceShown(tab), 80);

    await tab.goto(`${shop.service.url}/index.html#/account/ledger`);
    const rows = main.locator('li', { hasText: '充值' });
    await rows.first().waitFor();
    assert.deepEqual(
      (await rows.allInnerTexts()).map((t) => t.match(/[+-]\$\d+\.\d{2}/)?.[0]),
      ['+$30.00', '+$50.00'],
    );
    await shop.accessibleInBothThemes(tab, [
      ['#/account/recharge', '立即充值'],
      ['#/account/ledger', '+$50.00'],
    ]);
  });

  it("finds the account's orders by e-mail and in the history", async () => {
    // The demo store's customer, with more orders than one page of the history holds.
    const email = 'demo@lumora.example';
    const tab = await shop.open(`#/orders/detail?email=${encodeURIComponent(email)}`);
    const main = tab.locator('main');
    // Not signed in: the gate asks to sign in first.
    await main.getByText('请登录后查看').waitFor();
    await shop.signInByCode(tab.locator('main'), email);
    const cards = tab.getByRole('button', { name: '复制订单号' });
    await cards.first().waitFor();
    assert.ok((await cards.count()) <= 5, 'at most the five newest orders');

    await tab.goto(
      `${shop.service.url}/index.html#/orders/detail?email=someone-else%40example.com`,
    );
    await main.getByText('未找到订单').waitFor();

    await tab.goto(`${shop.service.url}/index.html#/orders/search`);
    await main.getByRole('heading', { name: '我的订单' }).waitFor();
    // Scrolling to the end loads every page, then says there is no more.
    const end = main.getByText('没有更多订单了');
    await main.getByText('已完成').first().waitFor();
    for (let pages = 0; !(await end.isVisible()); pages++) {
      assert.ok(pages < 20, 'the history ends');
      await tab.mouse.wheel(0, 4000);
      await tab.waitForFunction(() => !document.querySelector('main [aria-busy="true"]'));
    }
    assert.ok((await main.locator('li').count()) > 8, 'more than one page of orders');

    await shop.accessibleInBothThemes(tab, [
      [`#/orders/detail?email=${encodeURIComponent(email)}`, /已完成/],
      ['#/orders/search', /已完成/],
    ]);
  });
});
