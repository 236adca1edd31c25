import { act, render, screen } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { vi } from 'vitest';
import { LocaleProvider, type TableLoaders } from '../../core/i18n/LocaleProvider';
import type { Locale } from '../../core/i18n/locales';
import type { RpcClient } from '../../core/rpc/client';
import type { CreatedOrder, OrderRequest } from '../../core/rpc/contract/orders';
import type { StandardProduct } from '../../core/rpc/contract/products';
import type { PartnerProduct, ProductDetail } from '../../core/rpc/contract/unifiedProducts';
import { RpcClientError } from '../../core/rpc/errors';
import { createStorefrontQueryClient } from '../../core/rpc/queryClient';
import { RpcClientProvider } from '../../core/rpc/RpcProvider';
import { CustomerProvider } from '../../core/session';
import { ProductDetailScreen } from '../../shop/product/ProductScreen';

// The words the tests look for, the same in every language.
export const TEXTS = {
  buy: {
    productDetail: 'Product Details',
    email: 'Email',
    emailPlaceholder: 'Receive credentials & notifications',
    emailLoggedInHint: 'Logged in — sent to your account email',
    quantity: 'Quantity',
    payment: 'Payment',
    wechatPay: 'WeChat Pay',
    alipayDesc: 'Alipay (Coming Soon)',
    submit: 'Submit Order',
    autoDelivery: 'Credentials will be sent to your email after payment',
    stock: 'Stock',
    totalLabel: 'Total',
    errorInvalidEmail: 'Please enter a valid email',
    errorInvalidQuantity: 'Please enter a valid quantity',
    errorOutOfStock: 'Insufficient stock',
    paymentComingSoon: 'This payment method is coming soon, stay tuned',
    comingSoon: 'Coming soon',
    fiatGroup: 'Fiat',
    cryptoGroup: 'Crypto',
    alipay: 'Alipay',
    selectFiatMethod: 'Choose fiat method',
    selectCryptoCurrency: 'Choose currency',
    orderFailed: 'Order failed, please try again later',
  },
  home: { rejectRate: 'Reject {rate}%' },
};
const BUILTIN = { detail: { notFound: 'Product not found or delisted' } };

const loaders: TableLoaders = {
  zh: async () => ({ default: TEXTS }),
  en: async () => ({ default: TEXTS }),
  ja: async () => ({ default: TEXTS }),
  ko: async () => ({ default: TEXTS }),
};

export function standardProduct(change: Partial<StandardProduct> = {}): StandardProduct {
  return {
    title: '电报账号',
    title_en: 'Telegram account',
    pay_type: '自动发货',
    num: 50,
    price: 12.5,
    origin_price: 0,
    content: '',
    content_en: '',
    ...change,
  };
}

type Answer<T> = T | Error | Promise<T>;

export interface FakeShop {
  /** `products.byId` by number; a missing number answers `{ item: null }`. */
  products?: Record<number, Answer<{ item?: StandardProduct | null }>>;
  /** `unifiedProducts.baseProductDetail` by the key as sent; missing keys answer null. */
  details?: Record<string, ProductDetail | null>;
  partners?: Record<string, PartnerProduct>;
  account?: { email: string; balance: number };
  createOrder?: (input: OrderRequest) => Answer<CreatedOrder>;
}

const notFound = () =>
  new RpcClientError('商品不存在', { shape: { code: -32004, data: { code: 'NOT_FOUND' } } });

/** A service with a handful of products; every call is recorded by path and input. */
export function fakeShop(shop: FakeShop = {}) {
  const query = vi.fn(async (path: string, input: unknown): Promise<unknown> => {
    switch (path) {
      case 'account.me':
        if (!shop.account) throw new RpcClientError('未登录', { shape: { code: -32001 } });
        return { ...shop.account, emailVerified: true, hasPassword: true };
      case 'products.byId': {
        const answer = shop.products?.[input as number] ?? { item: null };
        if (answer instanceof Error) throw answer;
        return answer;
      }
      case 'unifiedProducts.baseProductDetail':
        return shop.details?.[input as string] ?? null;
      case 'unifiedProducts.byId': {
        const partner = shop.partners?.[(input as { id: string }).id];
        if (!partner) throw notFound();
        return partner;
      }
      default:
        throw new Error(`unexpected query ${path}`);
    }
  });
  const mutation = vi.fn(async (path: string, input: unknown): Promise<unknown> => {
    if (path === 'orders.create') {
      const answer = shop.createOrder?.(input as OrderRequest) ?? { order_id: 'ORD-1' };
      if (answer instanceof Error) throw answer;
      return answer;
    }
    // The payment watch: an unknown order ends it quietly.
    if (path === 'orders.byOrderId') return null;
    throw new Error(`unexpected mutation ${path}`);
  });
  const client = { query, mutation } satisfies RpcClient;
  const calls = (kind: 'query' | 'mutation', path: string) =>
    (kind === 'query' ? query : mutation).mock.calls.filter(([p]) => p === path).map(([, i]) => i);
  return { client, calls };
}

function LocationProbe() {
  const location = useLocation();
  return <div data-testid="location">{`${location.pathname}${location.search}`}</div>;
}

/** Opens the product page at `path` and waits until the first message table has loaded. */
export async function renderProductPage(
  path: string,
  shop: ReturnType<typeof fakeShop>,
  locale: Locale = 'en',
) {
  localStorage.setItem('lumora:locale', locale);
  const queryClient = createStorefrontQueryClient();
  // A failed read is shown at once instead of after the storefront's retries.
  queryClient.setDefaultOptions({
    ...queryClient.getDefaultOptions(),
    queries: { ...queryClient.getDefaultOptions().queries, retry: false },
  });
  const view = render(
    <RpcClientProvider client={shop.client} queryClient={queryClient}>
      <LocaleProvider loaders={loaders} builtin={{ zh: BUILTIN, en: BUILTIN }}>
        <CustomerProvider>
          <MemoryRouter initialEntries={[path]}>
            <Routes>
              <Route path="/buy/:id" element={<ProductDetailScreen />} />
              <Route path="/orders/buy/:id" element={<ProductDetailScreen />} />
              <Route path="*" element={null} />
            </Routes>
            <LocationProbe />
          </MemoryRouter>
        </CustomerProvider>
      </LocaleProvider>
    </RpcClientProvider>,
  );
  await screen.findByTestId('location');
  // The platform record arrives in an effect after the first commit; let it land.
  await act(async () => {});
  return view;
}
