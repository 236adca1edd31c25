import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { Route, Routes } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { MyOrderItem } from '../../core/rpc/contract/account';
import { toast } from '../../core/toast';
import { OrderDetailScreen } from '../../shop/orders/OrderDetailScreen';
import { OrderSearchScreen } from '../../shop/orders/OrderSearchScreen';
import { fakeClient, renderPage, stubClipboard, TEXTS } from './paymentHarness';
import { deferred } from './rpcFakes';

vi.mock('../../core/config', () => ({
  config: { rpcUrl: 'https://shop.example/rpc', sealKey: '', geocodeUrl: '', emojiBase: '' },
}));

const T = TEXTS.order;

const item = (id: number, change: Partial<MyOrderItem> = {}): MyOrderItem => ({
  id,
  order_id: `LM${id}`,
  product_id: 12,
  num: 2,
  email: 'me@example.com',
  price: 9.9,
  paymentUsd: 0,
  status: 1,
  kami: `user${id}:pass${id}`,
  fulfill_status: null,
  payment: '微信',
  createdAt: '2024-05-01T02:03:04Z',
  product: { title: '电报账号', title_en: 'Telegram account', pay_type: '自动发货' },
  ...change,
});

type Page = { items: MyOrderItem[]; nextCursor?: string | null };

/** Stands in for the browser's observer: the test says when the sentinel comes near. */
class FakeObserver {
  static made: FakeObserver[] = [];
  readonly watched = new Set<Element>();
  constructor(
    readonly report: IntersectionObserverCallback,
    readonly options?: IntersectionObserverInit,
  ) {
    FakeObserver.made.push(this);
  }
  observe(element: Element) {
    this.watched.add(element);
  }
  unobserve(element: Element) {
    this.watched.delete(element);
  }
  disconnect() {
    this.watched.clear();
  }
  takeRecords() {
    return [];
  }
}

/** Tells every live observer that the sentinel is in range, as scrolling near it would. */
function scrollNearSentinel() {
  const sentinel = screen.getByTestId('orders-sentinel');
  for (const observer of FakeObserver.made.filter((o) => o.watched.has(sentinel))) {
    const entry = {
      isIntersecting: true,
      target: sentinel,
    } as unknown as IntersectionObserverEntry;
    act(() => observer.report([entry], observer as unknown as IntersectionObserver));
  }
}

/** A signed-in customer whose history pages are answered in turn. */
function shop(pages: Array<Page | Promise<Page>>, email = 'Me@Example.com') {
  const client = fakeClient(undefined, async (path) => {
    if (path === 'account.me') {
      return { email, balance: 0, emailVerified: true, hasPassword: true };
    }
    if (path === 'account.myOrders') return pages.shift();
    throw new Error(`unexpected query ${path}`);
  });
  const asked = () =>
    client.query.mock.calls.filter(([path]) => path === 'account.myOrders').map(([, i]) => i);
  return { client, asked };
}

const open = (path: string, client: ReturnType<typeof fakeClient>) =>
  renderPage(
    <Routes>
      <Route path="/orders/search" element={<OrderSearchScreen />} />
      <Route path="/orders/detail" element={<OrderDetailScreen />} />
    </Routes>,
    { path, client, token: 'tok-1' },
  );

const rowIds = () =>
  [...document.querySelectorAll('[data-order-row]')].map((row) =>
    row.getAttribute('data-order-row'),
  );
const row = (orderId: string) =>
  within(document.querySelector(`[data-order-row="${orderId}"]`) as HTMLElement);

beforeEach(() => {
  FakeObserver.made = [];
  vi.stubGlobal('IntersectionObserver', FakeObserver);
});

afterEach(() => {
  vi.useRealTimers();
});

describe('the history of a signed-in customer', () => {
  it('fetches the next page when the sentinel nears the screen, once, until there is none', async () => {
    const second = deferred<Page>();
    const { client, asked } = shop([
      { items: [item(1), item(2)], nextCursor: 'p-2' },
      second.promise,
    ]);
    await open('/orders/search', client);
    expect(await screen.findByRole('heading', { name: T.myOrdersTitle })).toBeTruthy();
    await waitFor(() => expect(rowIds()).toEqual(['LM1', 'LM2']));
    expect(asked()).toEqual([{ sessionToken: 'tok-1', limit: 8 }]);
    expect(FakeObserver.made.at(-1)!.options?.rootMargin).toBe('200px 0px');

    scrollNearSentinel();
    await screen.findByText(T.loadingMore);
    // Still near while the page is on its way: nothing more is asked.
    scrollNearSentinel();
    expect(asked()).toHaveLength(2);
    expect(asked()[1]).toEqual({ sessionToken: 'tok-1', limit: 8, cursor: 'p-2' });

    await act(async () => second.resolve({ items: [item(3)], nextCursor: null }));
    await waitFor(() => expect(rowIds()).toEqual(['LM1', 'LM2', 'LM3']));
    expect(screen.getByText(T.noMore)).toBeTruthy();
    expect(screen.queryByTestId('orders-sentinel')).toBeNull();
    expect(screen.queryByRole('tablist')).toBeNull();
  });

  it('placeholder rows first, then the empty text', async () => {
    const first = deferred<Page>();
    const { client } = shop([first.promise]);
    await open('/orders/search', client);
    expect(await screen.findAllByTestId('order-row-placeholder')).toHaveLength(3);
    await act(async () => first.resolve({ items: [], nextCursor: null }));
    expect(await screen.findByText(T.myOrdersEmpty)).toBeTruthy();
  });

  it('rows: expired orders say so; delivered ones fold out and copy their credentials', async () => {
    const writeText = stubClipboard();
    const { client } = shop([
      {
        items: [item(1), item(2, { status: 2, kami: '' }), item(3, { paymentUsd: 12.5 })],
        nextCursor: null,
      },
    ]);
    await open('/orders/search', client);
    await waitFor(() => expect(rowIds()).toHaveLength(3));

    expect(row('LM2').getByText(T.expiredBadge)).toBeTruthy();
    expect(row('LM2').getByText(T.expiredHint)).toBeTruthy();
    expect(row('LM2').queryByRole('button', { name: T.copyKami })).toBeNull();
    expect(row('LM1').queryByText(T.expiredHint)).toBeNull();
    expect(row('LM3').getByText(/· \$12\.50$/)).toBeTruthy();
    expect(row('LM1').getByText(/^×2 · .* · ¥19\.80$/)).toBeTruthy();

    const toggle = row('LM1').getByRole('button', { name: T.kami });
    expect(toggle.getAttribute('aria-expanded')).toBe('false');
    fireEvent.click(toggle);
    expect(toggle.getAttribute('aria-expanded')).toBe('true');
    expect((row('LM1').getByLabelText('Credentials text') as HTMLTextAreaElement).value).toBe(
      'user1:pass1',
    );

    const success = vi.spyOn(toast, 'success');
    fireEvent.click(row('LM1').getByRole('button', { name: T.copyKami }));
    await act(async () => {});
    expect(writeText).toHaveBeenLastCalledWith('user1:pass1');
    expect(success).toHaveBeenLastCalledWith(T.copyKamiSuccess);
    fireEvent.click(row('LM3').getByRole('button', { name: 'Copy order number LM3' }));
    await act(async () => {});
    expect(writeText).toHaveBeenLastCalledWith('LM3');
    expect(success).toHaveBeenLastCalledWith(T.copySuccess);
  });
});

describe('the order page by e-mail', () => {
  it('shows the newest five of the signed-in owner, the address compared without case', async () => {
    const { client, asked } = shop([{ items: [item(5), item(4, { kami: '' })] }]);
    await open('/orders/detail?email=me%40EXAMPLE.com', client);
    await waitFor(() => expect(screen.getAllByRole('article')).toHaveLength(2));
    expect(asked()).toEqual([{ sessionToken: 'tok-1', limit: 5 }]);
    const cards = screen.getAllByRole('article');
    expect(cards.map((card) => card.getAttribute('data-order-card'))).toEqual(['LM5', 'LM4']);
    expect(within(cards[0]).getByText('¥19.80')).toBeTruthy();
  });

  it.each<[string, string, Page[], boolean]>([
    ['another address', 'other%40example.com', [{ items: [item(1)] }], false],
    ['no orders', 'me%40example.com', [{ items: [] }], true],
  ])('%s → "Order not found"', async (_name, email, pages, asks) => {
    const { client, asked } = shop(pages);
    await open(`/orders/detail?email=${email}`, client);
    expect(await screen.findByText(T.notFound)).toBeTruthy();
    await act(async () => {});
    expect(asked()).toHaveLength(asks ? 1 : 0);
    expect(screen.queryByRole('article')).toBeNull();
  });
});

describe('copying credentials that are not there', () => {
  it('leaves the clipboard alone and says there is nothing to copy', async () => {
    const writeText = stubClipboard();
    const success = vi.spyOn(toast, 'success');
    const message = vi.spyOn(toast, 'message');
    const { client } = shop([{ items: [item(7, { kami: '[]' })] }]);
    await open('/orders/detail?email=me%40example.com', client);
    fireEvent.click(await screen.findByRole('button', { name: T.copyKami }));
    await act(async () => {});
    expect(writeText).not.toHaveBeenCalled();
    expect(success).not.toHaveBeenCalled();
    expect(message).toHaveBeenCalledWith(T.nothingToCopy);
  });
});
