import { act, render, screen } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { vi } from 'vitest';
import { LocaleProvider, type TableLoaders } from '../../core/i18n/LocaleProvider';
import type { Locale } from '../../core/i18n/locales';
import type { RpcClient } from '../../core/rpc/client';
import type { PayOption } from '../../core/rpc/contract/nowpayments';
import type {
  ProductDetail,
  ProductType,
  ProductVariant,
} from '../../core/rpc/contract/unifiedProducts';
import { createStorefrontQueryClient } from '../../core/rpc/queryClient';
import { RpcClientProvider } from '../../core/rpc/RpcProvider';
import { CustomerProvider, CUSTOMER_TOKEN_KEY } from '../../core/session';
import en from '../../locales/en';
import zh from '../../locales/zh';
import { ProductDetailScreen } from '../../shop/product/ProductScreen';
import { fakeShop, type FakeShop } from './productHarness';

// The shipped tables: the form's texts are asserted as the buyer reads them.
const loaders: TableLoaders = {
  zh: async () => ({ default: zh }),
  en: async () => ({ default: en }),
  ja: async () => ({ default: en }),
  ko: async () => ({ default: en }),
};

export const BUY = en.buy as Record<string, string>;

export function variant(change: Partial<ProductVariant> = {}): ProductVariant {
  return {
    externalId: 'v1',
    labelZh: '美国号',
    labelEn: 'US number',
    sellPrice: 2,
    stock: 50,
    ...change,
  };
}

export function productType(change: Partial<ProductType> = {}): ProductType {
  return {
    subcategory: 'aged',
    labelZh: '老号',
    labelEn: 'Aged accounts',
    sellPrice: 2,
    stock: 50,
    variants: [variant()],
    ...change,
  };
}

export function socialDetail(types: ProductType[], change: Partial<ProductDetail> = {}) {
  return {
    kind: 'social',
    title: '推特账号',
    titleEn: 'Twitter accounts',
    rate: 7,
    descriptionMd: '中文介绍',
    descriptionMdEn: 'About these accounts',
    subcategories: types,
    ...change,
  } satisfies ProductDetail;
}

export const payOption = (value: string, minUsd: number): PayOption => ({
  value,
  label: value.toUpperCase(),
  network: '',
  minUsd,
});

export interface SocialShop extends FakeShop {
  payOptions?: PayOption[] | Error;
}

/** The product service of `fakeShop`, plus the crypto currency list. */
export function socialShop(shop: SocialShop) {
  const base = fakeShop(shop);
  const query = vi.fn(async (path: string, input: unknown) => {
    if (path !== 'nowpayments.payOptions') return base.client.query(path, input);
    if (shop.payOptions instanceof Error) throw shop.payOptions;
    return shop.payOptions ?? [];
  });
  const client = { query, mutation: base.client.mutation } satisfies RpcClient;
  return { client, calls: base.calls };
}

function LocationProbe() {
  const location = useLocation();
  return <div data-testid="location">{`${location.pathname}${location.search}`}</div>;
}

/** Opens `/buy/d-5` showing `detail`; with a token the customer starts signed in. */
export async function renderSocialPage(
  shop: ReturnType<typeof socialShop>,
  { locale = 'en', token }: { locale?: Locale; token?: string } = {},
) {
  localStorage.setItem('lumora:locale', locale);
  if (token) localStorage.setItem(CUSTOMER_TOKEN_KEY, token);
  const queryClient = createStorefrontQueryClient();
  queryClient.setDefaultOptions({
    ...queryClient.getDefaultOptions(),
    queries: { ...queryClient.getDefaultOptions().queries, retry: false },
  });
  const view = render(
    <RpcClientProvider client={shop.client} queryClient={queryClient}>
      <LocaleProvider loaders={loaders}>
        <CustomerProvider>
          <MemoryRouter initialEntries={['/buy/d-5']}>
            <Routes>
              <Route path="/buy/:id" element={<ProductDetailScreen />} />
              <Route path="*" element={null} />
            </Routes>
            <LocationProbe />
          </MemoryRouter>
        </CustomerProvider>
      </LocaleProvider>
    </RpcClientProvider>,
  );
  await screen.findByTestId('location');
  await act(async () => {});
  return view;
}
