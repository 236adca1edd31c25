import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import { LocaleProvider, type TableLoaders } from '../../core/i18n/LocaleProvider';
import type { Locale } from '../../core/i18n/locales';
import type { MessageTable } from '../../core/i18n/types';
import type { RpcClient } from '../../core/rpc/client';
import type { PublicCategory } from '../../core/rpc/contract/categories';
import type { CatalogueItem } from '../../core/rpc/contract/unifiedProducts';
import { createStorefrontQueryClient } from '../../core/rpc/queryClient';
import { RpcClientProvider } from '../../core/rpc/RpcProvider';
import en from '../../locales/en';
import ja from '../../locales/ja';
import zh from '../../locales/zh';
import { CategoriesScreen } from '../../shop/categories/CategoriesScreen';
import { CategoryScreen } from '../../shop/categories/CategoryScreen';
import { catalogueItem } from './homeFixtures';

const CATEGORIES: PublicCategory[] = [
  {
    code: 'telegram',
    icon: 'telegram',
    labelZh: '电报',
    labelEn: 'Telegram',
    labelJa: 'テレグラム',
  },
  { code: 'twitter', icon: 'twitter', labelZh: '推特', labelEn: 'Twitter' },
  { code: 'gmail', icon: 'gmail', labelZh: '谷歌邮箱', labelEn: 'Gmail' },
];

const ITEMS: CatalogueItem[] = [
  catalogueItem({ id: 'd-9', titleEn: 'Telegram aged', category: 'telegram', totalStock: 0 }),
  catalogueItem({ id: 'd-2', titleEn: 'Telegram fresh', category: 'telegram', totalStock: 4 }),
  catalogueItem({ id: 'd-10', titleEn: 'Telegram premium', category: 'telegram', totalStock: 1 }),
  catalogueItem({ id: 'd-5', titleEn: 'Twitter old', category: 'twitter', totalStock: 0 }),
  catalogueItem({ id: 'd-6', titleEn: 'Twitter new', category: 'twitter', totalStock: 0 }),
  // Carries a platform that is not public: it never gets a page of its own.
  catalogueItem({ id: 'd-7', titleEn: 'Hidden thing', category: 'hidden', totalStock: 3 }),
];

const categoryWithoutFaq: Record<string, unknown> = { ...en.category };
delete categoryWithoutFaq.faq;
const EN_WITHOUT_FAQ = { ...en, category: categoryWithoutFaq } as MessageTable;

function LocationProbe() {
  const location = useLocation();
  return <div data-testid="location">{location.pathname}</div>;
}

interface Service {
  categories?: PublicCategory[] | Error;
  items?: CatalogueItem[] | Error;
}

async function openPage(
  path: string,
  service: Service = {},
  locale: Locale = 'en',
  table?: MessageTable,
) {
  localStorage.setItem('lumora:locale', locale);
  const answer = (value: unknown) => (value instanceof Error ? Promise.reject(value) : value);
  const client = {
    query: vi.fn(async (procedure: string) => {
      if (procedure === 'categories.publicList') return answer(service.categories ?? CATEGORIES);
      if (procedure === 'unifiedProducts.baseProducts') {
        const items = service.items ?? ITEMS;
        return items instanceof Error ? answer(items) : { items, rate: 7 };
      }
      throw new Error(`unexpected ${procedure}`);
    }),
    mutation: vi.fn(async (): Promise<unknown> => null),
  } satisfies RpcClient;
  const queryClient = createStorefrontQueryClient();
  queryClient.setDefaultOptions({
    queries: { ...queryClient.getDefaultOptions().queries, retry: false },
  });
  const tables: Record<Locale, MessageTable> = { en: table ?? en, zh, ja, ko: en };
  const loaders = Object.fromEntries(
    Object.entries(tables).map(([name, value]) => [name, async () => ({ default: value })]),
  ) as TableLoaders;
  render(
    <RpcClientProvider client={client} queryClient={queryClient}>
      <LocaleProvider loaders={loaders} builtin={{ zh: {}, en: {} }}>
        <MemoryRouter initialEntries={[path]}>
          <Routes>
            <Route path="/categories" element={<CategoriesScreen />} />
            <Route path="/category/:slug" element={<CategoryScreen />} />
            <Route path="*" element={null} />
          </Routes>
          <LocationProbe />
        </MemoryRouter>
      </LocaleProvider>
    </RpcClientProvider>,
  );
  await screen.findByTestId('location');
  await act(async () => {});
}

const cardTitles = () =>
  Array.from(document.querySelectorAll('[data-pipo-soft]'), (card) => card.textContent ?? '');

describe('category index', () => {
  it.each<[Locale, string, string[]]>([
    ['en', '3 categories', ['Telegram', 'Twitter', 'Gmail']],
    ['zh', '3 个分类', ['电报', '推特', '谷歌邮箱']],
    // The index keeps English names even where a Japanese one exists.
    ['ja', '3', ['Telegram', 'Twitter', 'Gmail']],
  ])('lists every public category in service order (%s)', async (locale, count, names) => {
    await openPage('/categories', {}, locale);
    const links = await screen.findAllByRole('link');
    // The icon is decoration; the name is the tile's last line.
    expect(links.map((link) => link.lastElementChild?.textContent)).toEqual(names);
    expect(links[0].getAttribute('href')).toBe('/category/telegram');
    // The count is of categories, not of the six products.
    expect(document.querySelector('[data-screen="categories"]')?.textContent).toContain(count);
  });

  it('leads from a tile to its category page', async () => {
    await openPage('/categories');
    fireEvent.click(await screen.findByRole('link', { name: 'Gmail' }));
    expect(screen.getByTestId('location').textContent).toBe('/category/gmail');
  });
});

describe('category page', () => {
  it('shows the heading, products in home order, the in-stock count and a closed FAQ', async () => {
    await openPage('/category/telegram');
    expect(await screen.findByRole('heading', { name: 'Buy Telegram Accounts' })).toBeTruthy();
    expect(screen.getByRole('navigation', { name: 'Breadcrumb' }).textContent).toBe(
      'Home/Telegram',
    );
    expect(screen.getByTestId('category-count').textContent).toBe('2 in stock');
    // In stock first, then by key as text: "d-10" before "d-2"; the sold-out card last.
    const titles = cardTitles();
    expect(titles).toHaveLength(3);
    expect(titles[0]).toContain('Telegram premium');
    expect(titles[1]).toContain('Telegram fresh');
    expect(titles[2]).toContain('Telegram aged');
    expect(screen.getAllByRole('link', { name: /Telegram (premium|fresh)/ })).toHaveLength(2);
    expect(screen.getByRole('link', { name: /Telegram premium/ }).getAttribute('href')).toBe(
      '/buy/d-10',
    );

    const question = screen.getByRole('button', { name: 'How fast is delivery?' });
    expect(question.getAttribute('aria-expanded')).toBe('false');
    const answer = document.getElementById(question.getAttribute('aria-controls')!)!;
    expect(answer.hidden).toBe(true);
    fireEvent.click(question);
    expect(question.getAttribute('aria-expanded')).toBe('true');
    expect(answer.hidden).toBe(false);
    expect(screen.getAllByRole('button', { expanded: false })).toHaveLength(4);
  });

  it('uses the Japanese name on the page itself', async () => {
    await openPage('/category/telegram', {}, 'ja');
    expect(await screen.findByRole('heading', { level: 1 })).toHaveProperty(
      'textContent',
      expect.stringContaining('テレグラム'),
    );
  });

  it('lists an all-sold-out category with a count of 0 and no links', async () => {
    await openPage('/category/twitter');
    expect((await screen.findByTestId('category-count')).textContent).toBe('0 in stock');
    expect(cardTitles()).toHaveLength(2);
    expect(screen.queryByRole('link', { name: /Twitter/ })).toBeNull();
  });

  it.each<[string, string, Service, string[]]>([
    ['a category without products', '/category/gmail', {}, [en.category.emptyHint as string]],
    [
      'a failed catalogue',
      '/category/telegram',
      { items: new Error('down') },
      [en.category.emptyHint as string],
    ],
    ['a slug that is no public category', '/category/hidden', {}, []],
    ['a failed category list', '/category/telegram', { categories: new Error('down') }, []],
  ])('%s shows the empty card', async (_name, path, service, extra) => {
    await openPage(path, service);
    const card = await screen.findByTestId('category-empty');
    expect(within(card).getByText(en.category.emptyTitle as string)).toBeTruthy();
    for (const text of extra) expect(within(card).getByText(text)).toBeTruthy();
    expect(
      within(card)
        .getByRole('link', { name: /View all products/ })
        .getAttribute('href'),
    ).toBe('/');
    expect(cardTitles()).toEqual([]);
  });

  it('shows no FAQ when the language has none', async () => {
    await openPage('/category/telegram', {}, 'en', EN_WITHOUT_FAQ);
    await screen.findByRole('heading', { name: 'Buy Telegram Accounts' });
    expect(screen.queryByRole('heading', { name: 'Frequently Asked Questions' })).toBeNull();
  });
});
