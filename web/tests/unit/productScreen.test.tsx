import { act, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { Locale } from '../../core/i18n/locales';
import type { ProductDetail } from '../../core/rpc/contract/unifiedProducts';
import { deferred } from './rpcFakes';
import { fakeShop, renderProductPage, standardProduct, TEXTS } from './productHarness';

const NOT_FOUND = 'Product not found or delisted';
const socialDetail: ProductDetail = {
  kind: 'social',
  title: '推特账号',
  titleEn: 'Twitter accounts',
  subcategories: [
    {
      subcategory: 'aged',
      labelZh: '老号',
      labelEn: 'Aged',
      sellPrice: 2,
      stock: 3,
      variants: [{ externalId: 'v1', labelZh: '美国', labelEn: 'US', sellPrice: 2, stock: 3 }],
    },
  ],
};

describe('product page dispatch', () => {
  it.each<[string, string, string[]]>([
    ['an unknown key', '/buy/x-12', [NOT_FOUND]],
    ['a padded number', '/buy/012', [NOT_FOUND]],
    ['a partner product', '/buy/a-7', ['Partner Gmail', TEXTS.buy.submit]],
    ['a partner product the service lacks', '/buy/a-8', [NOT_FOUND]],
    ['a social product', '/buy/d-5', ['Twitter accounts', TEXTS.buy.submit]],
    ['a product without detail or item', '/orders/buy/d-9', [NOT_FOUND]],
    ['a standard product', '/orders/buy/12', ['Telegram account', TEXTS.buy.submit]],
  ])('%s (%s)', async (_name, path, texts) => {
    const shop = fakeShop({
      details: { 'd-5': socialDetail },
      products: { 12: { item: standardProduct() } },
      partners: {
        'a-7': {
          item: { title: '合作邮箱', titleEn: 'Partner Gmail', totalStock: 3, minPrice: 1 },
        },
      },
    });
    await renderProductPage(path, shop);
    for (const text of texts) expect(await screen.findByText(text)).toBeTruthy();
    expect(document.querySelector('[data-screen="product"]')).toBeTruthy();
  });

  it('asks for the detail with the key as written and for the item by its number', async () => {
    const shop = fakeShop({ products: { 12: { item: standardProduct() } } });
    await renderProductPage('/buy/d-12x', shop);
    await screen.findByText('Telegram account');
    expect(shop.calls('query', 'unifiedProducts.baseProductDetail')).toEqual(['d-12x']);
    expect(shop.calls('query', 'products.byId')).toEqual([12]);
  });

  it('never asks for the standard item of a social product', async () => {
    const shop = fakeShop({ details: { 'd-5': socialDetail } });
    await renderProductPage('/buy/d-5', shop);
    await screen.findByText('Twitter accounts');
    expect(shop.calls('query', 'products.byId')).toEqual([]);
  });
});

describe('remembered product answer', () => {
  const KEY = 'lumora:products:detail:12';

  it('shows the last answer while asking, then the fresh one, and keeps the fresh one', async () => {
    localStorage.setItem(
      KEY,
      JSON.stringify({ item: standardProduct({ title_en: 'Old name', num: 4 }) }),
    );
    const answer = deferred<{ item: ReturnType<typeof standardProduct> }>();
    const shop = fakeShop({ products: { 12: answer.promise } });
    await renderProductPage('/buy/d-12', shop);

    expect(await screen.findByText('Old name')).toBeTruthy();
    expect(screen.queryByTestId('narrow-skeleton')).toBeNull();

    const fresh = { item: standardProduct({ title_en: 'New name', num: 9 }) };
    await act(async () => answer.resolve(fresh));
    expect(await screen.findByText('New name')).toBeTruthy();
    expect(screen.queryByText('Old name')).toBeNull();
    expect(JSON.parse(localStorage.getItem(KEY) ?? 'null')).toEqual(fresh);
  });

  it.each<[string, string | null]>([
    ['nothing remembered', null],
    ['an unreadable entry', '{not json'],
  ])('with %s the skeleton shows until the answer', async (_name, stored) => {
    if (stored !== null) localStorage.setItem(KEY, stored);
    const answer = deferred<{ item: ReturnType<typeof standardProduct> }>();
    const shop = fakeShop({ products: { 12: answer.promise } });
    await renderProductPage('/buy/d-12', shop);
    await screen.findByTestId('narrow-skeleton');
    await act(async () => answer.resolve({ item: standardProduct() }));
    expect(await screen.findByText('Telegram account')).toBeTruthy();
  });

  it('keeps showing the remembered product when the service cannot be reached', async () => {
    localStorage.setItem(KEY, JSON.stringify({ item: standardProduct({ title_en: 'Old name' }) }));
    const shop = fakeShop({ products: { 12: new Error('offline') } });
    await renderProductPage('/buy/d-12', shop);
    expect(await screen.findByText('Old name')).toBeTruthy();
    expect(screen.queryByText(NOT_FOUND)).toBeNull();
  });
});

describe('product description', () => {
  const content = '## 中文说明';
  const contentEn = [
    '## About',
    'Read the [guide](https://help.example/guide) or [this](javascript:alert(1)) or [mail](mailto:a@example.com).',
    '<script>window.hacked = true</script><b>raw</b>',
    '![shot](data:image/png;base64,AAAA) ![ok](https://img.example/a.png)',
  ].join('\n\n');

  it.each<[string, Locale, string]>([
    ['Chinese readers get the Chinese text', 'zh', '中文说明'],
    ['others get the English text', 'en', 'About'],
    ['Japanese readers fall back to English', 'ja', 'About'],
  ])('%s', async (_name, locale, heading) => {
    const shop = fakeShop({
      products: { 12: { item: standardProduct({ content, content_en: contentEn }) } },
    });
    await renderProductPage('/buy/12', shop, locale);
    const panel = await screen.findByTestId('product-description');
    expect(within(panel).getByText(heading)).toBeTruthy();
  });

  it('draws no raw HTML and links or loads only web addresses', async () => {
    const shop = fakeShop({
      products: { 12: { item: standardProduct({ content_en: contentEn }) } },
    });
    await renderProductPage('/buy/12', shop);
    const panel = await screen.findByTestId('product-description');
    expect(panel.querySelector('script, b')).toBeNull();
    expect(panel.textContent).not.toContain('hacked');
    const links = within(panel).getAllByRole('link');
    expect(links.map((a) => a.getAttribute('href'))).toEqual(['https://help.example/guide']);
    expect(links[0].getAttribute('rel')).toContain('noopener');
    expect(within(panel).getByText('this').closest('a')).toBeNull();
    const images = [...panel.querySelectorAll('img')].map((img) => img.getAttribute('src'));
    expect(images).toEqual(['https://img.example/a.png']);
  });

  it('a blank description leaves the form alone in a narrow column', async () => {
    const shop = fakeShop({ products: { 12: { item: standardProduct({ content_en: '  \n ' }) } } });
    await renderProductPage('/buy/12', shop);
    await screen.findByText('Telegram account');
    await waitFor(() => expect(screen.queryByText(TEXTS.buy.productDetail)).toBeNull());
    expect(screen.queryByTestId('product-description')).toBeNull();
  });
});

describe('product header icon', () => {
  // Titles whose English wording names no platform: only the Chinese one tells the icon.
  it.each<[Locale, string, string, string]>([
    ['en', '爱奇艺会员兑换码', 'iQIYI membership code', 'iqiyi'],
    ['ja', '爱奇艺会员兑换码', 'iQIYI membership code', 'iqiyi'],
    ['ko', '电报老号', 'Aged account', 'telegram'],
    ['en', '微软邮箱', 'Mail account', 'microsoft'],
    ['zh', '电报老号', 'Aged account', 'telegram'],
  ])('in %s follows the Chinese title %s', async (locale, title, title_en, icon) => {
    const shop = fakeShop({ products: { 12: { item: standardProduct({ title, title_en }) } } });
    await renderProductPage('/buy/12', shop, locale);
    const heading = await screen.findByRole('heading', { level: 1 });
    expect(heading.textContent).toBe(locale === 'zh' ? title : title_en);
    const header = heading.closest('header') as HTMLElement;
    expect(header.querySelector('[data-icon]')?.getAttribute('data-icon')).toBe(icon);
  });
});
