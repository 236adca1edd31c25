// The order forms beyond the standard one, in a real browser against the stand-in service: a
// social product bought by crypto and from the balance (signed in, and signing in on the way),
// a partner marketplace order sent to its payment page, and the category pages.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';

import { assertAccessible, shopUnderTest } from './harness.mjs';

const TOKEN_KEY = 'lumora:customer:token';
const DEMO_CUSTOMER = 'demo@lumora.example';
// The demo's social product: a "Fresh" type of single units, one variant of it prepared by a
// supplier after payment, and an "Aged" type sold in pairs, which shows its total.
const SOCIAL = '#/buy/d-83';
const DIRECT = { type: '新号', variant: '美国 +1 · 供应商直发' };
const PAIRS = { type: '老号', variant: '半年以上 · 协议号' };

/** "$12.34" anywhere in the text, as whole cents. */
function cents(text) {
  const m = text.match(/\$(\d+)\.(\d{2})/);
  assert.ok(m, `a dollar amount in: ${text}`);
  return Number(m[1]) * 100 + Number(m[2]);
}

describe('the order forms', () => {
  // Nothing pays or delivers itself: a test says when.
  const shop = shopUnderTest({
    extraArgs: ['--demo-settle-seconds', '0', '--demo-fulfil-seconds', '0'],
  });

  /** Opens the social product and chooses a type and a variant; gives the form. */
  async function socialForm(tab, { type, variant }) {
    await shop.go(tab, SOCIAL);
    const form = tab.locator('main form');
    await form.getByRole('group', { name: '选择类型' }).getByRole('button', { name: type }).click();
    const chosen = form.getByRole('group', { name: '选择规格' }).getByRole('button', {
      name: variant,
    });
    await chosen.click();
    assert.equal(await chosen.getAttribute('aria-pressed'), 'true');
    return form;
  }

  async function ordersOf(email) {
    return (await shop.dev(`/api/dev/orders?email=${encodeURIComponent(email)}`)).orders;
  }

  /** The balance the account screen shows, in cents, read afresh. */
  async function balanceOnAccount(tab) {
    await shop.go(tab, '#/account');
    await tab.reload();
    await tab.getByRole('link', { name: /余额充值/ }).waitFor();
    return cents(await tab.locator('[data-screen="account"]').innerText());
  }

  const orderPage = (tab) => tab.waitForURL(/#\/orders\/detail\?order_id=\w+/, { timeout: 15_000 });

  it('buys a supplier-prepared social variant by crypto, delivered after processing', async () => {
    const email = 'crypto-social@example.com';
    const tab = await shop.open(SOCIAL);
    await shop.accessibleInBothThemes(tab, [[SOCIAL, '选择类型']]);
    const form = await socialForm(tab, DIRECT);
    const price = cents(await form.getByRole('button', { name: DIRECT.variant }).innerText());
    await form.getByRole('textbox', { name: '收货邮箱' }).fill(email);
    await form.getByRole('button', { name: '加密货币' }).click();

    await form.getByRole('combobox', { name: '选择币种' }).click();
    const options = tab.getByRole('option');
    await options.first().waitFor();
    // A currency whose minimum is above the order total cannot be chosen.
    for (const option of await options.all()) {
      const minimum = Number((await option.innerText()).match(/≥\$(\d+)/)[1]) * 100;
      assert.equal(
        (await option.getAttribute('aria-disabled')) === 'true',
        minimum > price,
        await option.innerText(),
      );
    }
    await tab.getByRole('option', { name: /TRX/ }).click();
    await form.getByRole('button', { name: '提交订单' }).click();

    const dialog = tab.getByRole('dialog');
    const view = dialog.locator('[data-pay-view="crypto"]');
    await view.getByTestId('crypto-qr').waitFor();
    await view.getByText('收款地址').waitFor();
    const shown = await view.innerText();
    assert.match(shown, /TRX/);
    assert.equal(cents(shown), price, shown);
    await assertAccessible(tab, { label: 'crypto payment dialog' });

    const [order] = await ordersOf(email);
    assert.ok(order, 'the order in the service');
    await shop.dev('/api/dev/orders/pay', { orderId: order.orderId });
    await orderPage(tab);
    assert.match(tab.url(), new RegExp(`order_id=${order.orderId}`));
    await tab.getByText('处理中').first().waitFor();
    await shop.dev('/api/dev/orders/deliver', { orderId: order.orderId });
    // The page asks again every 3 s.
    await tab.getByRole('button', { name: '复制卡密' }).waitFor({ timeout: 15_000 });
    assert.match(await tab.locator('textarea').first().inputValue(), /----/);
  });

  it('pays from the balance signed in, and signing in on the way, charged once each', async () => {
    /** Orders the pairs from the balance; gives the total the form shows, in cents. */
    async function buyPairs(tab) {
      const form = await socialForm(tab, PAIRS);
      const total = cents(await form.getByTestId('price-total').innerText());
      await form.getByRole('button', { name: '提交订单' }).click();
      return total;
    }

    const { sessionToken } = await shop.dev('/api/dev/customer-session', { email: DEMO_CUSTOMER });
    const signedIn = await shop.open('#/account', { desktop: false });
    await signedIn.evaluate(
      ([key, token]) => localStorage.setItem(key, token),
      [TOKEN_KEY, sessionToken],
    );
    const before = await balanceOnAccount(signedIn);
    await socialForm(signedIn, PAIRS);
    await signedIn.getByRole('button', { name: /可用余额/ }).waitFor();
    const first = await buyPairs(signedIn);
    await orderPage(signedIn);
    await signedIn.getByRole('button', { name: '复制卡密' }).waitFor({ timeout: 15_000 });
    assert.equal(await balanceOnAccount(signedIn), before - first);

    // Signed out, pressing pay asks to sign in and then carries on by itself.
    const visitor = await shop.open(SOCIAL);
    await socialForm(visitor, PAIRS);
    await visitor.getByRole('button', { name: '登录后可使用余额支付' }).waitFor();
    const second = await buyPairs(visitor);
    const dialog = visitor.locator('[data-sign-in-dialog]');
    await dialog.waitFor();
    await shop.signInByCode(dialog, DEMO_CUSTOMER);
    await orderPage(visitor);
    await dialog.waitFor({ state: 'detached' });
    await visitor.getByRole('button', { name: '复制卡密' }).waitFor({ timeout: 15_000 });
    assert.equal(await balanceOnAccount(visitor), before - first - second);
  });

  it('sends a partner order to its payment page, where the demo marks it paid', async () => {
    const email = 'partner-buyer@example.com';
    const tab = await shop.open('#/buy/a-101', { desktop: false });
    const main = tab.locator('main');
    await main.getByRole('textbox', { name: '收货邮箱' }).fill(email);
    await main.getByRole('combobox', { name: '选择币种' }).selectOption('111');
    await assertAccessible(tab, { label: 'partner form' });
    await main.getByRole('button', { name: '提交订单' }).click();

    const card = main.getByTestId('partner-result');
    await card.getByText('订单已创建').waitFor();
    const orderId = (await card.innerText()).match(/订单号:\s*(\S+)/)[1];
    const [payPage] = await Promise.all([
      tab.context().waitForEvent('page'),
      card.getByRole('button', { name: '前往支付' }).click(),
    ]);
    await payPage.waitForLoadState();
    assert.equal(payPage.url(), `${shop.service.url}/api/accsmarket/pay/${orderId}`);
    // Opened without a way back to the shop.
    assert.equal(await payPage.evaluate(() => window.opener), null);
    const page = await payPage.locator('main').innerText();
    for (const part of [orderId, email, 'BTC'])
      assert.ok(page.includes(part), `${part} in ${page}`);

    await payPage.getByRole('button', { name: /Mark as paid/ }).click();
    await payPage.getByText('已支付 · Paid').waitFor();
    assert.equal(await payPage.getByRole('button').count(), 0);
  });

  it('shows the category index, a category, an empty one and a sold-out one', async () => {
    const tab = await shop.open('#/categories', { desktop: false });
    const main = tab.locator('main');
    const tiles = main.locator('[data-screen="categories"] li a');
    await tiles.first().waitFor();
    // A tile's text is its icon's fallback letters, if any, then the name.
    const names = (await tiles.allInnerTexts()).map((text) => text.split('\n').at(-1));
    await main.getByText(`${names.length} 个分类`).waitFor();
    assert.ok(names.includes('Snapchat') && names.includes('VK 俄罗斯社交'), names.join());
    assert.ok(!names.includes('内部测试'), 'the internal category is not listed');
    await shop.accessibleInBothThemes(tab, [['#/categories', 'WhatsApp']]);

    await shop.go(tab, '#/categories');
    await tiles.filter({ hasText: 'WhatsApp' }).click();
    await main.getByRole('heading', { name: '购买 WhatsApp 账号' }).waitFor();
    const grid = main.locator('section[aria-labelledby="category-products-heading"]');
    const inStock = await grid.getByRole('link').count();
    assert.ok(inStock > 0);
    assert.equal(await main.getByTestId('category-count').innerText(), `${inStock} 个有货`);
    const questions = main.locator('#category-faq-heading ~ ul button');
    assert.ok((await questions.count()) > 0, 'the common questions');
    for (const q of await questions.all())
      assert.equal(await q.getAttribute('aria-expanded'), 'false');
    await questions.first().click();
    assert.equal(await questions.first().getAttribute('aria-expanded'), 'true');
    await main.locator(`#${await questions.first().getAttribute('aria-controls')}`).waitFor();
    await shop.accessibleInBothThemes(tab, [['#/category/whatsapp', '全部 WhatsApp 账号']]);

    // No products; and a slug no public category has, though a product carries it.
    for (const [slug, title, known] of [
      ['snapchat', '购买 Snapchat 账号', true],
      ['internal-test', '该分类暂无商品', false],
    ]) {
      await shop.go(tab, `#/category/${slug}`);
      const empty = main.getByTestId('category-empty');
      await empty.getByText('该分类暂无商品').waitFor();
      assert.equal(await main.locator('[data-pipo-soft]').count(), 0, slug);
      assert.equal(await main.locator('h1').innerText(), title);
      assert.equal(
        await empty.getByText('请稍后再来看看，或浏览其他分类。').count(),
        known ? 1 : 0,
      );
      assert.equal(await empty.getByRole('link', { name: '查看全部商品' }).count(), 1);
    }

    // Everything sold out: listed, none a link, and none counted in stock.
    await shop.go(tab, '#/category/vk');
    await main.getByTestId('category-count').waitFor();
    assert.equal(await main.getByTestId('category-count').innerText(), '0 个有货');
    const cards = main.locator('[data-pipo-soft]');
    assert.ok((await cards.count()) > 0);
    assert.equal(await main.locator('[data-sold-out]').count(), await cards.count());
    assert.equal(await grid.getByRole('link').count(), 0);
  });
});
