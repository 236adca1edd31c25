// The console's catalogue in a real browser against the stand-in service: a platform dragged
// into a new place keeps it after a reload and in the storefront, deleting a subcategory asks
// first, two supplier items are merged into one variant, a product is bound to a supplier's
// subcategory and a product written by hand with a picture reaches the storefront; the
// catalogue panel, the product list and the editor pass axe in both themes.
import { describe, it } from 'node:test';
import assert from 'node:assert/strict';
import zlib from 'node:zlib';

import { assertAccessible, shopUnderTest, showConsolePanel } from './harness.mjs';

/** A PNG of one red pixel, built here so the upload carries real leading bytes and chunks. */
function onePixelPng() {
  const table = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = table[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
    const out = Buffer.alloc(body.length + 8);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc(body), body.length + 4);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(1, 0);
  header.writeUInt32BE(1, 4);
  header.set([8, 2, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(Buffer.from([0, 255, 0, 0]))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

describe('console catalogue', () => {
  const shop = shopUnderTest();

  /** A plain-browser tab signed in through the development path, on one console panel. */
  const openPanel = (path, options = {}) => shop.openConsolePanel(path, options);
  const showPanel = showConsolePanel;
  const CATALOGUE = ['供应商管理', '分类管理'];

  const openCatalogue = (options) => openPanel(CATALOGUE, options);
  const openProducts = (options) => openPanel(['商品管理'], options);

  const platformRows = (tab) =>
    tab.locator('section[aria-labelledby="cat-list-heading"] li[data-category-code]');
  const platformOrder = async (tab) => {
    await platformRows(tab).first().waitFor();
    return platformRows(tab).evaluateAll((rows) => rows.map((r) => r.dataset.categoryCode));
  };

  /** Chooses a platform in the catalogue panel and gives the section of its editor. */
  async function choosePlatform(tab, code) {
    // The row's second button chooses it; the first is its drag grip.
    await platformRows(tab)
      .and(tab.locator(`[data-category-code="${code}"]`))
      .locator('button')
      .nth(1)
      .click();
    const pane = tab.getByRole('region', { name: `分类:${code}` });
    await pane.waitFor();
    return pane;
  }

  const waitForCall = (tab, procedure) =>
    tab.waitForResponse(
      (r) => r.url().includes(`/${procedure}?`) && r.request().method() === 'POST',
    );

  /** The card of a shop product in the console's product list, found by its title. */
  async function productCard(tab, title) {
    await tab.getByRole('searchbox', { name: '搜索商品标题' }).fill(title);
    // Once the search applies the list is drawn anew; a card taken before that would be replaced.
    await tab.waitForFunction(
      (text) => {
        const rows = [...document.querySelectorAll('li[data-row]')];
        return rows.length > 0 && rows.every((row) => row.textContent.includes(text));
      },
      title,
      { polling: 100 },
    );
    return tab.locator('li[data-row^="d-"]').filter({ hasText: title });
  }

  const productNumber = async (card) => Number((await card.getAttribute('data-row')).slice(2));

  /** The variant labels of the storefront product's chosen type, all on one page. */
  async function storefrontVariants(tab) {
    const group = tab.getByRole('group', { name: '选择规格' });
    await group.waitFor();
    assert.equal(await tab.getByRole('button', { name: '下一页' }).count(), 0, 'one page');
    return group
      .getByRole('button')
      .evaluateAll((buttons) => buttons.map((b) => b.querySelector('span')?.textContent ?? ''));
  }

  it('keeps a platform dragged below the next one, in the console and the storefront', async () => {
    const tab = await openCatalogue();
    const before = await platformOrder(tab);
    const [first, second] = before;
    const rows = platformRows(tab);
    const grip = await rows.nth(0).locator('[data-drag-grip]').boundingBox();
    const target = await rows.nth(1).boundingBox();

    const stored = waitForCall(tab, 'categories.reorderCategories');
    await tab.mouse.move(grip.x + grip.width / 2, grip.y + grip.height / 2);
    await tab.mouse.down();
    // Past the next row's middle but short of the one after it.
    const toY = target.y + target.height * 0.8;
    await tab.mouse.move(grip.x + grip.width / 2, toY, { steps: 12 });
    await tab.mouse.up();
    const answer = await stored;
    assert.equal(answer.status(), 200);

    const expected = [second, first, ...before.slice(2)];
    await tab.reload();
    await showPanel(tab, CATALOGUE);
    await tab.waitForFunction(
      (want) =>
        [
          ...document.querySelectorAll(
            'section[aria-labelledby="cat-list-heading"] li[data-category-code]',
          ),
        ]
          .map((r) => r.dataset.categoryCode)
          .join() === want,
      expected.join(),
      { polling: 100 },
    );

    await shop.go(tab, '#/categories');
    const tiles = tab.locator('[data-screen="categories"] li a');
    await tiles.first().waitFor();
    const hrefs = await tiles.evaluateAll((links) => links.map((a) => a.getAttribute('href')));
    const listed = hrefs.map((href) => decodeURIComponent(href.match(/category\/([^/?#]+)/)[1]));
    assert.deepEqual(
      listed,
      expected.filter((code) => listed.includes(code)),
      'the storefront lists the platforms in the console order',
    );
    assert.ok(listed.indexOf(second) < listed.indexOf(first), listed.join());
    await tab.context().close();
  });

  it('asks before deleting a subcategory, naming it, and keeps it on cancel', async () => {
    const tab = await openCatalogue();
    const pane = await choosePlatform(tab, 'instagram');
    const row = pane.locator('li[data-subcategory-code="Followers"]');
    await row.waitFor();
    await row.getByRole('button', { name: '删除', exact: true }).click();
    const dialog = tab.getByRole('dialog', { name: '删除' });
    await dialog.getByText('删除子分类「带粉号」及其供应商映射？').waitFor();
    await dialog.getByRole('button', { name: '取消' }).click();
    await dialog.waitFor({ state: 'hidden' });

    await tab.reload();
    await showPanel(tab, CATALOGUE);
    const again = await choosePlatform(tab, 'instagram');
    await again.locator('li[data-subcategory-code="Followers"]').waitFor();
    await tab.context().close();
  });

  it('merges the two suggested items into one variant, listed once in the storefront', async () => {
    const products = await openProducts();
    const bound = await productNumber(
      await productCard(products, 'Instagram 账号（货源直供，按款式定价）'),
    );
    await shop.go(products, `#/buy/${bound}`);
    const beforeLabels = await storefrontVariants(products);
    assert.ok(beforeLabels.length > 0);

    const tab = await openCatalogue();
    const pane = await choosePlatform(tab, 'instagram');
    const fresh = pane.locator('li[data-subcategory-code="Fresh"]');
    await fresh.getByRole('button', { name: '变体', exact: true }).click();
    await fresh.getByRole('button', { name: /AI 合并/ }).click();
    const panel = fresh.getByRole('region', { name: /AI 合并建议/ });
    await panel.getByRole('button', { name: /按属性建议/ }).click();
    const apply = panel.getByRole('button', { name: /应用高置信度（[1-9]\d*）/ });
    await apply.waitFor();
    await apply.click();
    const confirm = tab.getByRole('dialog', { name: '应用合并？' });
    await confirm.getByText(/将合并 \d+ 组，共 \d+ 个商品。/).waitFor();
    await confirm.getByRole('button', { name: /应用高置信度/ }).click();
    await tab.getByText(/已合并 [1-9]\d* 组/).waitFor();

    const merged = fresh.locator('[data-lv-id]').filter({
      has: tab.getByRole('button', { name: /展开成员/ }),
      hasText: '2 个成员',
    });
    await merged.first().waitFor();
    await merged
      .first()
      .getByRole('button', { name: /展开成员/ })
      .click();
    await merged.first().getByText('#8001', { exact: true }).waitFor();
    await merged.first().getByText('#8004', { exact: true }).waitFor();
    await tab.context().close();

    await products.reload();
    const afterLabels = await storefrontVariants(products);
    assert.deepEqual(afterLabels, beforeLabels, 'the merged items show as one entry, as before');
    assert.equal(new Set(afterLabels).size, afterLabels.length, afterLabels.join());
    await products.context().close();
  });

  it('binds a product to a supplier subcategory that the storefront then offers', async () => {
    const tab = await openProducts();
    const title = 'Instagram 老号 注册 2 年以上';
    const card = await productCard(tab, title);
    const number = await productNumber(card);
    await card.getByLabel('选择供应商').selectOption('1');
    await card.getByLabel('平台', { exact: true }).selectOption('instagram');
    await card.getByLabel('子分类', { exact: true }).selectOption('Aged');
    const stored = waitForCall(tab, 'unifiedProducts.addProductBinding');
    await card.getByRole('button', { name: '添加', exact: true }).click();
    assert.equal((await stored).status(), 200);
    await tab.getByText('已添加货源').waitFor();
    await card.getByRole('button', { name: /1 个货源/ }).waitFor();
    const group = card.locator('section').filter({
      has: tab.getByRole('heading', { name: 'Instagram › 老号 (1)', level: 5 }),
    });
    await group.locator('li[data-binding]').filter({ hasText: 'AccsMarket' }).waitFor();

    await shop.go(tab, `#/buy/${number}`);
    const types = tab.getByRole('group', { name: '选择类型' });
    await types.getByRole('button', { name: /老号/ }).waitFor();
    const labels = await storefrontVariants(tab);
    assert.ok(labels.length > 0, 'the bound subcategory offers its variants');
    await tab.context().close();
  });

  it('writes a product with a picture that the storefront then shows', async () => {
    const tab = await openProducts();
    const total = tab.getByTestId('upl-total');
    await tab.locator('li[data-row]').first().waitFor();
    const listed = Number((await total.innerText()).match(/\d+/)[0]);
    await tab.getByRole('tab', { name: '添加商品' }).click();
    const title = '手写测试商品 带图片';
    await tab.getByLabel('商品标题', { exact: true }).fill(title);
    await tab.getByLabel('售价（元）').fill('12.5');
    await tab.getByLabel('原价（元）').fill('20');
    const png = onePixelPng();
    await tab
      .locator('input[type="file"]')
      .setInputFiles({ name: 'dot.png', mimeType: 'image/png', buffer: png });
    await tab.getByText('图片已上传').waitFor();
    const address = await tab.getByLabel('图片地址').inputValue();
    assert.ok(address, 'the service names the upload');
    const first = tab.getByRole('textbox', { name: '第 1 段' });
    await first.fill('**交付格式**：账号----密码');
    await first.blur();
    const stored = waitForCall(tab, 'products.create');
    await tab.getByRole('button', { name: '添加商品', exact: true }).click();
    assert.equal((await stored).status(), 200);
    await tab.getByText(`已添加「${title}」`).waitFor();

    const served = await fetch(new URL(address, shop.service.url));
    assert.equal(served.status, 200);
    assert.equal(served.headers.get('x-content-type-options'), 'nosniff');
    assert.match(served.headers.get('content-type'), /^image\/png/);
    assert.deepEqual(Buffer.from(await served.arrayBuffer()), png);

    // The full list counts the new product at once, without a reload.
    await tab.getByRole('tab', { name: '全部商品' }).click();
    await total.filter({ hasText: `共 ${listed + 1} 个` }).waitFor();
    const number = await productNumber(await productCard(tab, title));
    await tab.context().close();

    // A buyer's window of its own, so nothing the console loaded stands in for the storefront.
    // Nothing is in stock yet, so the card is the greyed one that leads nowhere.
    const store = await shop.open('#/', { desktop: false });
    await store.getByRole('searchbox', { name: '搜索商品名称、平台或关键词...' }).fill(title);
    const card = store.locator('main [data-sold-out]').filter({ hasText: title });
    await card.getByText('¥12.50').waitFor();
    await shop.go(store, `#/buy/${number}`);
    await store.getByRole('heading', { name: title, level: 1 }).waitFor();
    await store.getByText('交付格式').first().waitFor();
    await store.context().close();
  });

  for (const theme of ['light', 'dark']) {
    it(`passes axe on the catalogue panel, the product list and the editor, ${theme}`, async () => {
      const catalogue = await openCatalogue({ theme });
      const pane = await choosePlatform(catalogue, 'instagram');
      const fresh = pane.locator('li[data-subcategory-code="Fresh"]');
      await fresh.getByRole('button', { name: '变体', exact: true }).click();
      await fresh.locator('[data-lv-id]').first().waitFor();
      await assertAccessible(catalogue, { label: `catalogue, ${theme}` });
      await catalogue.context().close();

      const products = await openProducts({ theme });
      await products.locator('li[data-row]').first().waitFor();
      await assertAccessible(products, { label: `product list, ${theme}` });
      await products.getByRole('tab', { name: '添加商品' }).click();
      await products.getByRole('textbox', { name: '第 1 段' }).waitFor();
      await assertAccessible(products, { label: `product editor, ${theme}` });
      await products.context().close();
    });
  }
});
