import { act, render } from '@testing-library/react';
import type { ReactNode } from 'react';
import { MemoryRouter } from 'react-router';
import { vi } from 'vitest';
import { LocaleProvider, type TableLoaders } from '../../core/i18n/LocaleProvider';
import type { Locale } from '../../core/i18n/locales';
import type { MessageTable } from '../../core/i18n/types';
import type { RpcClient } from '../../core/rpc/client';
import { createStorefrontQueryClient } from '../../core/rpc/queryClient';
import { RpcClientProvider } from '../../core/rpc/RpcProvider';

// The storefront texts the tests read, in English for every language: the tests assert on these
// words and on the screen's own built-in Chinese and English labels, not on the shipped tables.
const HOME_TEXTS = {
  badge: 'Auto-Delivery · Instant Access',
  title: 'Global Accounts',
  description: 'Accounts for every platform.',
  auditBadge: 'Selected Accounts · Auto-Delivery',
  auditTitle: 'Popular Membership Accounts',
  auditDescription: 'Everyday memberships.',
  steps: ['Choose Product', 'Enter Email', 'Scan & Pay', 'Auto-Delivery'],
  stepsTitle: 'How It Works',
  searchPlaceholder: 'Search products',
  filterInStock: 'In Stock',
  filterOutOfStock: 'Sold Out',
  totalCount: '{total} total · {filtered} shown',
  noResults: 'No matching products found',
  noResultsHint: 'Try a different keyword or filter',
  recentOrders: 'Recent Orders',
  purchased: 'purchased',
  count: 'x',
  buyNotice: 'Notice',
  noticeTitle: 'Please Read Before Ordering',
  noticeContent1: 'Check the details.',
  noticeContent2: 'Be patient.',
  support: 'Support Tg',
  rejectRate: 'Reject {rate}%',
};

const TABLE: MessageTable = {
  home: HOME_TEXTS,
  common: { soldOut: 'Sold Out', buy: 'Buy', stock: 'Stock' },
};

const BUILTIN = {
  zh: {
    home: {
      allCategories: '全部分类',
      filterByCategory: '按分类筛选',
      filterByStock: '按库存筛选',
      allStatus: '全部状态',
      prevPage: '‹ 上一页',
      nextPage: '下一页 ›',
      pageOf: '第 {page} / {pages} 页',
    },
  },
  en: {
    home: {
      allCategories: 'All categories',
      filterByCategory: 'Filter by category',
      filterByStock: 'Filter by stock',
      allStatus: 'All status',
      prevPage: '‹ Prev',
      nextPage: 'Next ›',
      pageOf: 'Page {page} / {pages}',
    },
  },
};

const loaders: TableLoaders = {
  zh: async () => ({ default: TABLE }),
  en: async () => ({ default: TABLE }),
  ja: async () => ({ default: TABLE }),
  ko: async () => ({ default: TABLE }),
};

/** The system asks for less motion: numbers land at once and nothing waits to fade in. */
export function preferReducedMotion() {
  vi.spyOn(window, 'matchMedia').mockImplementation(
    (query: string) =>
      ({
        matches: query.includes('reduce'),
        media: query,
        addEventListener: () => {},
        removeEventListener: () => {},
      }) as unknown as MediaQueryList,
  );
}

/** Answers each procedure from `answers` by path; anything else never settles. */
export function fakeShop(answers: Record<string, (input: unknown) => unknown>) {
  return {
    query: vi.fn(async (path: string, input: unknown) => {
      const answer = answers[path];
      if (!answer) return new Promise<never>(() => {});
      return answer(input);
    }),
    mutation: vi.fn(async (): Promise<unknown> => null),
  } satisfies RpcClient;
}

/** Renders storefront pieces inside the page's providers and waits for the first message table. */
export async function renderShop(
  ui: ReactNode,
  { locale = 'en', client = fakeShop({}) }: { locale?: Locale; client?: RpcClient } = {},
) {
  localStorage.setItem('lumora:locale', locale);
  const queryClient = createStorefrontQueryClient();
  const view = render(
    <RpcClientProvider client={client} queryClient={queryClient}>
      <LocaleProvider loaders={loaders} builtin={BUILTIN}>
        <MemoryRouter>{ui}</MemoryRouter>
      </LocaleProvider>
    </RpcClientProvider>,
  );
  await act(async () => {});
  return { ...view, queryClient };
}
