import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it } from 'vitest';
import type { CatalogueSnapshot } from '../../core/rpc/contract/unifiedProducts';
import { HomeScreen } from '../../shop/home/HomeScreen';
import { stubDesktopHost, stubMobileShell } from './chromeHarness';
import { deferred } from './rpcFakes';
import { catalogueItem, SMALL_CATALOGUE } from './homeFixtures';
import { fakeShop, preferReducedMotion, renderShop } from './homeHarness';
import { stubFetch } from './helpers';

const PUBLIC_CATEGORIES = [
  { code: 'telegram', icon: 'telegram', labelZh: '电报', labelEn: 'Telegram' },
  { code: 'twitter', icon: 'twitter', labelZh: '推特', labelEn: 'Twitter' },
];
const GROUPS = [
  {
    platform: 'telegram',
    subcategories: [
      { subcategory: 'Aged', labelZh: '老号', labelEn: 'Aged' },
      { subcategory: 'Fresh', labelZh: '新号', labelEn: 'Fresh' },
    ],
  },
];

interface ShopOptions {
  snapshot?: Partial<CatalogueSnapshot>;
  recent?: unknown[];
  publicList?: unknown[];
}

function shop({ snapshot = {}, recent = [], publicList = PUBLIC_CATEGORIES }: ShopOptions = {}) {
  return fakeShop({
    'unifiedProducts.baseProducts': () => ({ items: SMALL_CATALOGUE, rate: 7, ...snapshot }),
    'categories.publicList': () => publicList,
    'unifiedProducts.categories': () => GROUPS,
    'orders.recent': () => recent,
  });
}

async function showHome(options: ShopOptions = {}) {
  const view = await renderShop(<HomeScreen />, { client: shop(options) });
  await screen.findByText(/total ·/);
  return view;
}

/** The cards of the grid as their titles, sold-out ones marked. */
function cards() {
  return [...document.querySelectorAll('[data-pipo-soft]')].map((cell) => {
    const title = cell.querySelector('[data-card-title]')?.textContent;
    return cell.hasAttribute('data-pipo-edible') ? `${title} (sold out)` : title;
  });
}

function openMenu(name: string) {
  fireEvent.keyDown(screen.getByRole('button', { name }), { key: 'Enter' });
  return screen.findByRole('menu');
}

async function pick(menuName: string, entry: string) {
  const menu = await openMenu(menuName);
  fireEvent.click(within(menu).getByRole('menuitemcheckbox', { name: entry }));
  await waitFor(() => expect(screen.queryByRole('menu')).toBeNull());
}

const count = () => screen.getByRole('status').textContent;

/** Resizes the test window, telling the page as a real resize would. */
function setWindowSize(width: number, height: number) {
  const { happyDOM } = window as unknown as {
    happyDOM: { setViewport: (size: { width: number; height: number }) => void };
  };
  happyDOM.setViewport({ width, height });
}

beforeEach(() => {
  preferReducedMotion();
  stubFetch({ supportTelegram: '@lumora_help' });
  // Seen today already, unless a test is about the notice.
  localStorage.setItem('lumora_announcement_last_shown', new Date().toDateString());
});

describe('home catalogue', () => {
  it('shows the skeleton until the catalogue arrives, then every item in stock first', async () => {
    const answer = deferred<CatalogueSnapshot>();
    const client = fakeShop({ 'unifiedProducts.baseProducts': () => answer.promise });
    const { container } = await renderShop(<HomeScreen />, { client });
    expect(container.querySelectorAll('[data-skeleton-card]')).toHaveLength(10);
    expect(cards()).toEqual([]);

    await act(async () => answer.resolve({ items: SMALL_CATALOGUE, rate: 7 }));
    await screen.findByText(/total ·/);
    expect(container.querySelector('[data-skeleton-card]')).toBeNull();
    expect(cards()).toEqual([
      'Gmail 邮箱',
      'ChatGPT Plus',
      'Telegram aged',
      'Twitter account (sold out)',
      'Telegram fresh (sold out)',
    ]);
    expect(count()).toBe('5 total · 5 shown');
    // In-stock cards lead to the order form; sold-out ones lead nowhere.
    const links = screen.getAllByRole('link').map((link) => link.getAttribute('href'));
    expect(links).toEqual(['/orders/buy/a-10', '/orders/buy/a-9', '/orders/buy/d-9']);
  });

  it('narrows on every keystroke of the search, in either title and any case', async () => {
    await showHome();
    const search = screen.getByRole('searchbox', { name: 'Search products' });
    fireEvent.change(search, { target: { value: 'TELEGRAM' } });
    expect(cards()).toEqual(['Telegram aged', 'Telegram fresh (sold out)']);
    expect(count()).toBe('5 total · 2 shown');
    fireEvent.change(search, { target: { value: '推特' } });
    expect(cards()).toEqual(['Twitter account (sold out)']);
    fireEvent.change(search, { target: { value: 'nothing like it' } });
    expect(cards()).toEqual([]);
    expect(screen.getByText('No matching products found')).toBeTruthy();
    expect(screen.getByText('Try a different keyword or filter')).toBeTruthy();
  });

  it('filters by stock, and choosing the active option again shows everything', async () => {
    await showHome();
    await pick('Filter by stock', 'In Stock');
    expect(cards()).toEqual(['Gmail 邮箱', 'ChatGPT Plus', 'Telegram aged']);
    await pick('Filter by stock', 'Sold Out');
    expect(cards()).toEqual(['Twitter account (sold out)', 'Telegram fresh (sold out)']);
    await pick('Filter by stock', 'Sold Out');
    expect(count()).toBe('5 total · 5 shown');
  });

  it('filters by platform and type; re-choosing the active entry clears the filter', async () => {
    await showHome();
    const menu = await openMenu('Filter by category');
    const entries = menu.querySelectorAll('[role^="menuitem"]');
    const platforms = [...entries].map((entry) => entry.textContent);
    expect(platforms).toEqual(['All categories', 'Twitter', 'Telegram', 'other-accounts', 'gmail']);
    fireEvent.keyDown(within(menu).getByRole('menuitem', { name: 'Telegram' }), {
      key: 'ArrowRight',
    });
    const side = (await screen.findAllByRole('menu')).at(-1)!;
    fireEvent.click(within(side).getByRole('menuitemcheckbox', { name: 'Aged' }));
    await waitFor(() => expect(screen.queryByRole('menu')).toBeNull());
    expect(
      screen.getByRole('button', { name: 'Filter by category', description: 'Telegram · Aged' }),
    ).toBeTruthy();
    expect(cards()).toEqual(['Telegram aged']);

    await pick('Filter by category', 'Twitter');
    expect(cards()).toEqual(['Twitter account (sold out)']);
    await pick('Filter by category', 'Twitter');
    expect(count()).toBe('5 total · 5 shown');
    expect(
      screen.getByRole('button', { name: 'Filter by category', description: 'All categories' }),
    ).toBeTruthy();
  });

  it('in audit mode keeps search, notice and count but no category or stock control', async () => {
    await showHome({ snapshot: { auditMode: true } });
    expect(screen.queryByRole('button', { name: 'Filter by category' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Filter by stock' })).toBeNull();
    expect(screen.getByRole('searchbox')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Notice' })).toBeTruthy();
    expect(count()).toBe('5 total · 5 shown');
    expect(screen.getByRole('heading', { level: 1 }).textContent).toContain(
      'Popular Membership Accounts',
    );
  });

  it('opens the notice by itself once a day, with the support account linked', async () => {
    localStorage.clear();
    const first = await showHome();
    const dialog = await screen.findByRole('dialog', { name: 'Please Read Before Ordering' });
    const link = await within(dialog).findByRole('link', { name: '@lumora_help' });
    expect(link.getAttribute('href')).toBe('https://t.me/lumora_help');
    expect(dialog.textContent).toContain('Support Tg: @lumora_help');
    fireEvent.keyDown(dialog, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    first.unmount();

    await showHome();
    expect(screen.queryByRole('dialog')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Notice' }));
    expect(await screen.findByRole('dialog')).toBeTruthy();
  });

  it('shows a ticker of recent purchases, anonymous buyers included, and none without any', async () => {
    const { unmount } = await showHome({
      recent: [{ num: 2, product: { title: '电报老号', title_en: 'Telegram aged' } }],
    });
    const ticker = await screen.findByRole('region', { name: 'Recent Orders' });
    expect(ticker.textContent).toContain('匿名 purchased 2 x Telegram aged');
    expect(ticker.querySelectorAll('[data-ticker-row] > li')).toHaveLength(32);
    unmount();

    await showHome({ recent: [] });
    expect(screen.queryByRole('region', { name: 'Recent Orders' })).toBeNull();
  });
});

describe('room for the recent-purchase ticker', () => {
  const placeholder = () => document.querySelector('[data-ticker-placeholder]');
  const ticker = () => screen.queryByRole('region', { name: 'Recent Orders' });

  it('asks for the purchases together with the catalogue', async () => {
    const client = shop();
    await renderShop(<HomeScreen />, { client });
    const paths = client.query.mock.calls.map(([path]) => path);
    expect(paths.slice(0, 2).sort()).toEqual(['orders.recent', 'unifiedProducts.baseProducts']);
  });

  it.each<[string, unknown[], boolean]>([
    [
      'purchases take it over',
      [{ num: 1, product: { title: '电报', title_en: 'Telegram' } }],
      true,
    ],
    ['no purchases give it back', [], false],
  ])('is held until the purchases arrive: %s', async (_name, purchases, shown) => {
    const answer = deferred<unknown[]>();
    const client = fakeShop({
      'unifiedProducts.baseProducts': () => ({ items: SMALL_CATALOGUE, rate: 7 }),
      'orders.recent': () => answer.promise,
    });
    await renderShop(<HomeScreen />, { client });
    await screen.findByText(/total ·/);
    expect(placeholder()).not.toBeNull();
    expect(placeholder()?.getAttribute('aria-hidden')).toBe('true');
    expect(ticker()).toBeNull();

    await act(async () => answer.resolve(purchases));
    await waitFor(() => expect(placeholder()).toBeNull());
    expect(ticker() !== null).toBe(shown);
  });
});

describe('home catalogue in the apps', () => {
  it('in the mobile app offers platform chips and never opens the notice', async () => {
    localStorage.clear();
    stubMobileShell();
    await renderShop(<HomeScreen />, { client: shop() });
    const chip = await screen.findByRole('button', { name: 'Telegram' });
    expect(screen.getByRole('button', { name: 'All' }).getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(chip);
    expect(chip.getAttribute('aria-pressed')).toBe('true');
    expect(cards()).toEqual(['Telegram aged', 'Telegram fresh (sold out)']);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Notice' })).toBeNull();
  });

  it('hides the chips without public categories', async () => {
    stubMobileShell();
    await renderShop(<HomeScreen />, { client: shop({ publicList: [] }) });
    await screen.findByRole('searchbox');
    expect(screen.queryByRole('button', { name: 'All' })).toBeNull();
  });

  it('in the desktop host pages the grid to the window and follows its size', async () => {
    stubDesktopHost();
    // 1280 px wide: five columns; 244 px high with the grid at the top: one 180 px row.
    setWindowSize(1280, 244);
    const extra = Array.from({ length: 7 }, (_, i) =>
      catalogueItem({ id: `d-5${i}`, title: `Extra ${i}` }),
    );
    await renderShop(<HomeScreen />, {
      client: shop({ snapshot: { items: [...SMALL_CATALOGUE, ...extra] } }),
    });
    await screen.findByText('Page 1 / 3');
    expect(cards()).toHaveLength(5);
    expect(screen.getByRole('button', { name: '‹ Prev' })).toHaveProperty('disabled', true);
    fireEvent.click(screen.getByRole('button', { name: 'Next ›' }));
    fireEvent.click(screen.getByRole('button', { name: 'Next ›' }));
    expect(screen.getByText('Page 3 / 3')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Next ›' })).toHaveProperty('disabled', true);
    expect(cards()).toEqual(['Twitter account (sold out)', 'Telegram fresh (sold out)']);

    // A taller window holds two rows: page 3 no longer exists, so the last page shows.
    act(() => setWindowSize(1280, 424));
    await screen.findByText('Page 2 / 2');
    expect(cards()).toHaveLength(2);
    // The move sticks: back at one row, the pager stays on page 2.
    act(() => setWindowSize(1280, 244));
    await screen.findByText('Page 2 / 3');

    // A list shorter than one page needs no pager.
    fireEvent.change(screen.getByRole('searchbox'), { target: { value: 'EXTRA 1' } });
    expect(screen.queryByRole('navigation')).toBeNull();
    expect(cards()).toEqual(['Extra 1']);
  });
});
