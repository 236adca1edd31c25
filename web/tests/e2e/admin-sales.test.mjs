// The sales panel in a real browser against the stand-in service: the tiles show what the service
// answered to the page's own dashboard call, the trend is drawn as an SVG area, clicking a day on
// it opens that day's orders, and the panel passes axe in both themes.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { tsImport } from 'tsx/esm/api';

import { TEST_KEY, assertAccessible, shopUnderTest } from './harness.mjs';

// The page's own opener, so the answers are read exactly as the page reads them.
const { openPayload } = await tsImport('../../core/rpc/seal.ts', import.meta.url);
const KEY = Uint8Array.from(Buffer.from(TEST_KEY, 'hex'));

const SHOP_DAY = new Intl.DateTimeFormat('en-CA', { timeZone: 'Asia/Shanghai' });
const DAY_MS = 86_400_000;

/** Every answer the page received for `procedure`, opened, in arrival order. */
function answersTo(tab, procedure) {
  const answers = [];
  tab.on('response', async (response) => {
    const url = new URL(response.url());
    if (!url.pathname.startsWith('/rpc/')) return;
    const paths = decodeURIComponent(url.pathname.slice(5)).split(',');
    const at = paths.indexOf(procedure);
    if (at < 0) return;
    // An answer still on its way when the test closes the window is of no interest.
    const body = await response.json().catch(() => null);
    if (body === null) return;
    const element = Array.isArray(body) ? body[at] : body;
    answers.push(openPayload(element.result.data, KEY));
  });
  return answers;
}

/** The figures of a `dl`, by their labels: label → [value, sub-line?]. */
const tileTexts = (tab) =>
  tab
    .locator('[data-panel="sales"] dl')
    .first()
    .evaluate((dl) => {
      const out = {};
      for (const dt of dl.querySelectorAll('dt')) {
        const values = [];
        for (let dd = dt.nextElementSibling; dd?.tagName === 'DD'; dd = dd.nextElementSibling) {
          values.push(dd.textContent);
        }
        out[dt.textContent] = values;
      }
      return out;
    });

const digits = (text) => Number(text.replace(/[^\d.]/g, ''));

describe('console sales panel', () => {
  const shop = shopUnderTest();

  async function salesPanel(options = {}) {
    const tab = await shop.staffTab(options);
    const dashboards = answersTo(tab, 'orders.salesDashboard');
    await shop.go(tab, '#/admin');
    await tab
      .getByRole('navigation', { name: '管理菜单' })
      .getByRole('button', { name: /销售数据/ })
      .click();
    await tab.getByRole('heading', { name: '销售数据', level: 2 }).waitFor();
    await tab.locator('[data-panel="sales"] dl dt', { hasText: '总销售额' }).waitFor();
    while (dashboards.length === 0) await new Promise((r) => setTimeout(r, 50));
    return { tab, dashboard: dashboards[0] };
  }

  it('shows the service figures, draws the trend and opens a clicked day', async () => {
    const { tab, dashboard } = await salesPanel();
    const { overview, trend } = dashboard;
    const tiles = await tileTexts(tab);
    assert.equal(digits(tiles['总销售额'][0]), Math.round(overview.totalCny));
    assert.equal(digits(tiles['总销售额'][1]), Math.round(overview.totalUsd));
    assert.equal(digits(tiles['已付订单'][0]), overview.totalOrders);
    assert.equal(
      tiles['客单价'][0],
      `¥${overview.avgCny.toLocaleString('zh-CN', { minimumFractionDigits: 2, maximumFractionDigits: 2 })}`,
    );
    assert.equal(digits(tiles['买家数'][0]), overview.buyers);
    assert.equal(digits(tiles['今日'][0]), Math.round(overview.todayCny));

    const curve = tab.locator('[data-testid="sales-trend-chart"] path.recharts-area-curve');
    await curve.waitFor();
    assert.match(await curve.getAttribute('d'), /^M[\d.-]+,[\d.-]+C/);

    // The newest day with orders in the 30-day window, placed on the chart by its position.
    const today = SHOP_DAY.format(new Date());
    const back = (date) => Math.round((Date.parse(today) - Date.parse(date)) / DAY_MS);
    const day = trend
      .filter((e) => e.orders > 0 && back(e.date) < 30)
      .sort((a, b) => back(a.date) - back(b.date))[0];
    assert.ok(day, 'the demo store has sold in the last 30 days');
    await curve.scrollIntoViewIfNeeded();
    const box = await curve.boundingBox();
    // Points are a gap apart; a third of a gap inward keeps the pointer nearest the same day
    // while staying off the plot's very edges, where nothing is active.
    const gap = box.width / 29;
    const at = box.x + (29 - back(day.date)) * gap;
    const x = Math.min(Math.max(at, box.x + gap / 3), box.x + box.width - gap / 3);
    const y = box.y + box.height / 2;
    // Pointing first, as a person does: the tooltip names the day about to be opened.
    await tab.mouse.move(x, y);
    await tab.getByText(`📅 ${day.date.slice(5)}`, { exact: true }).waitFor();
    await tab.mouse.click(x, y);

    const card = tab.getByRole('region', { name: `📅 ${day.date} 明细` });
    await card.waitFor();
    const rows = card.locator('tbody tr');
    await rows.first().waitFor();
    assert.equal(await rows.count(), day.orders);
    const dayTiles = await card.locator('dl dd').allTextContents();
    assert.equal(digits(dayTiles[0]), Math.round(day.cny));
    assert.equal(digits(dayTiles[1]), day.orders);

    // Another window keeps the open day.
    await tab.getByRole('button', { name: '近 7 天', exact: true }).click();
    assert.equal(
      await tab.getByRole('button', { name: '近 7 天', exact: true }).getAttribute('aria-pressed'),
      'true',
    );
    await card.waitFor();
    await tab.context().close();
  });

  for (const theme of ['light', 'dark']) {
    it(`passes axe with a day opened from the keyboard, ${theme}`, async () => {
      const { tab } = await salesPanel({ theme });
      await tab.locator('[data-testid="sales-trend-chart"] path.recharts-area-curve').waitFor();
      const pick = tab.getByLabel('查看某天明细');
      await pick.focus();
      await tab.keyboard.press('ArrowDown');
      await tab.getByRole('region', { name: /明细/ }).locator('tbody tr').first().waitFor();
      await assertAccessible(tab, { include: '[data-panel="sales"]', label: `sales, ${theme}` });
      await tab.context().close();
    });
  }
});
