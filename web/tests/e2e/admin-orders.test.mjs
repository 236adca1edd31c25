// The console's after-sales panels in a real browser against the stand-in service: a card-key
// order is reissued once although the confirm button is double-clicked, the reconciliation
// export downloads a CSV with the shop's columns, and both panels pass axe in both themes.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

import { assertAccessible, ROOT, shopUnderTest } from './harness.mjs';

const KAMI_HINT = /国内卡密池/;

// Products the demo sells out of from the start: a reissue of their orders has no key to give.
const SOLD_OUT = JSON.parse(fs.readFileSync(path.join(ROOT, 'service/demo/catalogue.json'), 'utf8'))
  .products.filter((product) => product.stock?.count === 0)
  .map((product) => product.title);

describe('console orders and reconciliation', () => {
  const shop = shopUnderTest();

  const openPanel = (group, panel, options = {}) => shop.openConsolePanel([group, panel], options);

  const reissueCount = async (row) => {
    const toggle = row.getByRole('button', { name: /次补发/ });
    if ((await toggle.count()) === 0) return 0;
    return Number((await toggle.innerText()).match(/(\d+)/)[1]);
  };

  /** Opens the reissue dialog of the first paid order of a card-key product that has keys left. */
  async function cardKeyOrder(tab) {
    const rows = tab.locator('tr[data-order]');
    await rows.first().waitFor();
    const count = await rows.count();
    for (let i = 0; i < count; i += 1) {
      const row = rows.nth(i);
      const status = (await row.locator('td').nth(6).innerText()).trim();
      if (status !== '已发货' && status !== '已付款') continue;
      const product = await row.locator('td').nth(2).innerText();
      if (SOLD_OUT.some((title) => product.includes(title))) continue;
      // Counted before the dialog opens: a modal dialog hides the page behind it.
      const before = await reissueCount(row);
      await row.getByRole('button', { name: '补发', exact: true }).click();
      const dialog = tab.getByRole('dialog', { name: '补发卡密/账号' });
      await dialog.waitFor();
      if ((await dialog.getByText(KAMI_HINT).count()) > 0) {
        return { orderId: await row.getAttribute('data-order'), before, dialog };
      }
      await dialog.getByRole('button', { name: '取消' }).click();
      await dialog.waitFor({ state: 'hidden' });
    }
    assert.fail('the demo has a paid order of a card-key product');
  }

  it('reissues a card-key order once although confirm is double-clicked', async () => {
    const tab = await openPanel('售后服务', '订单管理');
    const { orderId, before, dialog } = await cardKeyOrder(tab);

    await dialog.getByRole('spinbutton', { name: '补发数量' }).fill('1');
    await dialog.getByRole('button', { name: '确认补发' }).dblclick();
    await tab.getByText('补发成功，已向买家发送补发邮件').waitFor();
    await dialog.waitFor({ state: 'hidden' });

    // Read the list again, by the order's number alone.
    await tab.getByPlaceholder('按订单号筛选').fill(orderId);
    await tab.getByRole('button', { name: '搜索', exact: true }).click();
    await tab.waitForFunction(
      (id) =>
        [...document.querySelectorAll('tr[data-order]')].map((r) => r.dataset.order).join() === id,
      orderId,
      { polling: 100 },
    );
    const fresh = tab.locator(`tr[data-order="${orderId}"]`);
    assert.equal(await reissueCount(fresh), before + 1);
    if ((await tab.locator('tr[data-reissue]').count()) === 0) {
      await fresh.getByRole('button', { name: /次补发/ }).click();
    }
    assert.equal(await tab.locator('tr[data-reissue]').count(), before + 1);
    await tab.context().close();
  });

  it('exports the loaded reconciliation rows as a CSV', async () => {
    const tab = await openPanel('供应商管理', '直购对账');
    const first = tab.locator('tr[data-reconcile]').first();
    await first.waitFor();
    const firstOrder = (await first.locator('td').nth(1).locator('div').first().innerText()).trim();

    const [download] = await Promise.all([
      tab.waitForEvent('download'),
      tab.getByRole('button', { name: '导出 CSV' }).click(),
    ]);
    assert.match(download.suggestedFilename(), /^reconcile-\d{4}-\d{2}-\d{2}\.csv$/);
    const text = fs.readFileSync(await download.path(), 'utf8');
    assert.equal(text[0], '\uFEFF');
    const lines = text.slice(1).split('\r\n');
    assert.equal(lines[0], '"订单","商品","渠道","状态","售价","成本","利润","AccsMarket","时间"');
    assert.equal(lines.length - 1, await tab.locator('tr[data-reconcile]').count());
    assert.ok(lines[1].startsWith(`"${firstOrder}",`), `${lines[1]} starts with ${firstOrder}`);
    await tab.context().close();
  });

  for (const theme of ['light', 'dark']) {
    it(`passes axe on both panels and the reissue dialog, ${theme}`, async () => {
      const orders = await openPanel('售后服务', '订单管理', { theme });
      await orders.locator('tr[data-order]').first().waitFor();
      await assertAccessible(orders, { label: `orders, ${theme}` });
      await orders.getByRole('button', { name: '补发', exact: true }).first().click();
      await orders.getByRole('dialog').waitFor();
      await assertAccessible(orders, { label: `reissue dialog, ${theme}` });
      await orders.context().close();

      const reconcile = await openPanel('供应商管理', '直购对账', { theme });
      const row = reconcile.locator('tr[data-reconcile]').first();
      await row.waitFor();
      await row.getByRole('button', { name: '展开详情' }).press('Enter');
      await reconcile.getByRole('button', { name: '收起详情' }).waitFor();
      await reconcile.waitForFunction(() => !document.querySelector('td [aria-busy="true"]'));
      await assertAccessible(reconcile, { label: `reconcile, ${theme}` });
      await reconcile.context().close();
    });
  }
});
