import { act, render, screen } from '@testing-library/react';
import type { ReactNode } from 'react';
import { MemoryRouter, useLocation, useNavigationType } from 'react-router';
import { vi } from 'vitest';
import { LocaleProvider, type TableLoaders } from '../../core/i18n/LocaleProvider';
import type { Locale } from '../../core/i18n/locales';
import type { RpcClient } from '../../core/rpc/client';
import { createStorefrontQueryClient } from '../../core/rpc/queryClient';
import { RpcClientProvider } from '../../core/rpc/RpcProvider';
import { CustomerProvider } from '../../core/session';

// The words the tests look for, the same in every language: the tests assert on these, not on
// the shipped tables.
export const TEXTS = {
  buy: {
    scanPay: 'Scan to Pay with WeChat',
    payComplete: "You'll be redirected to order details after payment",
    usdtConfirm: 'Payment will be confirmed automatically after transfer',
    errorInvalidEmail: 'Please enter a valid email',
  },
  order: {
    search: 'Order Lookup',
    searchTitle: 'Find Your Order',
    searchDesc: 'Search by email or order number.',
    searchPlatform: 'Order Lookup Desk',
    searchHint: 'Results will open in the order details page.',
    emailTab: 'By Email',
    orderTab: 'By Order ID',
    email: 'Email',
    orderId: 'Order number',
    emailPlaceholder: 'Enter your order email',
    orderIdPlaceholder: 'Enter your order number',
    query: 'Search',
    reset: 'Reset',
    last5: 'Last 5',
    emailDesc: 'Enter the email you ordered with.',
    orderIdDesc: 'Enter the order number.',
    detail: 'Order Details',
    notFound: 'Order not found',
    orderNo: 'Order No.',
    copyOrderNo: 'Copy Order No.',
    copySuccess: 'Order number copied',
    orderName: 'Product',
    orderNameValue: '{title}',
    orderQty: 'Quantity',
    orderTime: 'Order Time',
    orderType: 'Type',
    orderTotal: 'Total',
    orderPayment: 'Payment',
    orderStatus: 'Status',
    completed: 'Completed',
    pending: 'Pending Payment',
    kami: 'Credentials',
    copyKami: 'Copy Credentials',
    copyKamiSuccess: 'Credentials copied',
    copyKamiPlaceholder: 'Card key will be displayed here',
    processingBadge: 'Processing',
    processingTitle: 'Preparing your account',
    processingHint: 'Usually delivered within seconds.',
    failedBadge: 'Order failed',
    failedHint: 'Sorry, this order could not be completed.',
    refundedBadge: 'Refunded',
    refundedHint: 'The amount has been refunded to your balance.',
    expiredBadge: 'Expired',
    expiredHint: 'The payment window has closed.',
    nothingToCopy: 'Nothing to copy yet',
    myOrdersTitle: 'My Orders',
    myOrdersEmpty: 'No orders yet',
    loadingMore: 'Loading…',
    noMore: 'No more orders',
  },
  account: {
    loginRequired: 'Please log in to view',
    loginSubtitle: 'Enter your email to get a code',
    backToAccount: 'Back to account',
    rechargeTitle: 'Recharge balance',
    amount: 'Amount (USD)',
    amountPlaceholder: 'Enter amount',
    payMethod: 'Payment method',
    wechat: 'WeChat Pay',
    crypto: 'Crypto',
    alipay: 'Alipay',
    comingSoon: 'Coming soon',
    selectCurrency: 'Select currency',
    cryptoMinHint: 'Minimum {min} for the selected currency',
    rechargeSubmit: 'Recharge now',
    rechargeSuccess: 'Recharged successfully',
    rechargePending: 'Waiting for payment…',
    rechargeExpired: 'This recharge expired',
    ledger: 'Transactions',
    ledgerEmpty: 'No transactions yet',
    ledgerType_recharge: 'Recharge',
    ledgerType_purchase: 'Purchase',
    ledgerType_refund: 'Refund',
    ledgerType_adjust: 'Adjust',
    loadMore: 'Load more',
  },
};

const BUILTIN = {
  pay: {
    close: 'Close',
    qrLoading: 'Loading payment code…',
    qrAlt: 'WeChat Pay QR code',
    cryptoQrAlt: 'Crypto payment QR code',
    saveQr: 'Save QR code to Photos',
    saveQrDone: 'Saved to Photos',
    saveQrFail: 'Save failed — please screenshot the QR code',
    saveQrFailDetail: ' ({detail})',
    saveQrManual: 'Take a screenshot of the QR code',
    pressToSave: 'You can also long-press the QR code to save',
    saving: 'Saving…',
    openWechat: 'Open WeChat',
    openWechatFail: 'Could not open WeChat',
    scanFromAlbum: 'Pick the QR code from your Photos in WeChat',
    copyAddressAria: 'Copy receiving address',
    copyMemoAria: 'Copy memo / tag',
    copyFailed: 'Copy failed',
  },
  orders: {
    lookupMethod: 'Look-up method',
    copyFailed: 'Copy failed',
    copyOrderNoAria: 'Copy order number {orderId}',
    kamiAria: 'Credentials text',
    loadFailed: 'Failed to load',
    signInForEmail: 'Sign in to the account of this e-mail first',
    backToSearch: 'Back to order look-up',
  },
  recharge: {
    quickAmounts: 'Quick amounts',
    noCurrency: 'No currencies available',
  },
  common: {
    retry: 'Retry',
  },
};

const loaders: TableLoaders = {
  zh: async () => ({ default: TEXTS }),
  en: async () => ({ default: TEXTS }),
  ja: async () => ({ default: TEXTS }),
  ko: async () => ({ default: TEXTS }),
};

function LocationProbe() {
  const location = useLocation();
  const type = useNavigationType();
  return (
    <div data-testid="location" data-navigation={type}>
      {`${location.pathname}${location.search}`}
    </div>
  );
}

export interface PageOptions {
  path?: string;
  locale?: Locale;
  client?: RpcClient;
  /** Signed in with this account's token. */
  token?: string;
}

/** A service that fails every call it was not scripted for. */
export function fakeClient(
  mutation: (path: string, input: unknown) => Promise<unknown> = async (path) => {
    throw new Error(`unexpected mutation ${path}`);
  },
  query: (path: string, input: unknown) => Promise<unknown> = async (path) => {
    throw new Error(`unexpected query ${path}`);
  },
) {
  return { query: vi.fn(query), mutation: vi.fn(mutation) } satisfies RpcClient;
}

/**
 * Renders storefront pieces inside the page's providers at a route, and waits until the first
 * message table has loaded (before that nothing renders at all).
 */
export async function renderPage(ui: ReactNode, options: PageOptions = {}) {
  const { path = '/', locale = 'en', client = fakeClient(), token } = options;
  localStorage.setItem('lumora:locale', locale);
  if (token) localStorage.setItem('lumora:customer:token', token);
  const queryClient = createStorefrontQueryClient();
  // A failed read shows at once instead of after the storefront's retries.
  queryClient.setDefaultOptions({
    ...queryClient.getDefaultOptions(),
    queries: { ...queryClient.getDefaultOptions().queries, retry: false },
  });
  const wrap = (inner: ReactNode) => (
    <RpcClientProvider client={client} queryClient={queryClient}>
      <LocaleProvider loaders={loaders} builtin={{ zh: BUILTIN, en: BUILTIN }}>
        <CustomerProvider>
          <MemoryRouter initialEntries={['/start', path]} initialIndex={1}>
            {inner}
            <LocationProbe />
          </MemoryRouter>
        </CustomerProvider>
      </LocaleProvider>
    </RpcClientProvider>
  );
  const view = render(wrap(ui));
  const probe = await screen.findByTestId('location');
  // The platform record arrives in an effect after the first commit; let it land.
  await act(async () => {});
  return {
    ...view,
    /** Draws new content inside the same providers, which keep their state. */
    rerender: (next: ReactNode) => view.rerender(wrap(next)),
    client,
    location: () => probe.textContent,
    navigation: () => probe.getAttribute('data-navigation'),
  };
}

/** A 2D context that records what is drawn and accepts everything else. */
export function recordingContext() {
  const calls: Array<[string, unknown[]]> = [];
  const state: Record<string | symbol, unknown> = {};
  const ctx = new Proxy(state, {
    get(target, key) {
      if (key in target) return target[key];
      return (...args: unknown[]) => {
        calls.push([String(key), args]);
      };
    },
    set(target, key, value) {
      target[key] = value;
      calls.push([`set ${String(key)}`, [value]]);
      return true;
    },
  });
  return { ctx: ctx as unknown as CanvasRenderingContext2D, calls };
}

export const LOCAL_QR = 'data:image/png;base64,TE9DQUw=';

/** Gives the page a canvas, which happy-dom lacks, exporting LOCAL_QR. */
export function stubCanvas() {
  const recording = recordingContext();
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(recording.ctx as never);
  vi.spyOn(HTMLCanvasElement.prototype, 'toDataURL').mockReturnValue(LOCAL_QR);
  return recording;
}

/** A clipboard that remembers what was written. */
export function stubClipboard(fail = false) {
  const writeText = vi.fn(async (_text: string) => {
    if (fail) throw new Error('denied');
  });
  Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
  return writeText;
}
