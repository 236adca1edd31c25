import { act, fireEvent, screen, within } from '@testing-library/react';
import { Route, Routes } from 'react-router';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { OrderRecord } from '../../core/rpc/contract/orders';
import { toast } from '../../core/toast';
import { OrderDetailScreen } from '../../shop/orders/OrderDetailScreen';
import { fakeClient, renderPage, stubClipboard, TEXTS } from './paymentHarness';
import { deferred } from './rpcFakes';

const T = TEXTS.order;

const order = (change: Partial<OrderRecord> = {}): OrderRecord => ({
  order_id: 'LM1001',
  product_id: 12,
  num: 3,
  email: 'buyer@example.com',
  price: 9.9,
  payment_usd: 0,
  status: 1,
  kami: 'user1:pass1',
  fulfill_status: null,
  payment: '微信',
  created_at: '2024-05-01T02:03:04Z',
  ...change,
});

const PRODUCT = {
  item: {
    title: '电报账号',
    title_en: 'Telegram account',
    pay_type: '自动发货',
    num: 5,
    price: 9.9,
  },
};

type Answer = OrderRecord | null | Error | Promise<OrderRecord>;

/** A service that answers the order's status reads in turn (the last answer repeats). */
function shopWith(answers: Answer[], product: unknown = PRODUCT) {
  const client = fakeClient(
    async (path) => {
      if (path !== 'orders.byOrderId') throw new Error(path);
      const next = answers.length > 1 ? answers.shift() : answers[0];
      if (next instanceof Error) throw next;
      return next;
    },
    async (path) => {
      if (path === 'products.byId') return product;
      throw new Error(`unexpected query ${path}`);
    },
  );
  const reads = () => client.mutation.mock.calls.map(([, input]) => input);
  return { client, reads };
}

function openDetail(
  search: string,
  client: ReturnType<typeof fakeClient>,
  locale: 'en' | 'zh' = 'en',
) {
  return renderPage(
    <Routes>
      <Route path="/orders/detail" element={<OrderDetailScreen />} />
      <Route path="*" element={null} />
    </Routes>,
    { path: `/orders/detail${search}`, client, locale },
  );
}

const card = () => screen.findByRole('article');
const row = (label: string) => screen.getByText(label).closest('div') as HTMLElement;

afterEach(() => {
  vi.useRealTimers();
});

describe('the order page by number', () => {
  it('shows the order with its product, total and credentials', async () => {
    const { client, reads } = shopWith([order()]);
    await openDetail('?order_id=LM1001', client);
    await card();
    expect(reads()).toEqual(['LM1001']);
    expect(client.query).toHaveBeenCalledWith('products.byId', 12);
    expect(within(row(T.orderName)).getByText('Telegram account')).toBeTruthy();
    expect(within(row(T.orderQty)).getByText('3')).toBeTruthy();
    expect(within(row('邮箱')).getByText('buyer@example.com')).toBeTruthy();
    expect(within(row(T.orderType)).getByText('自动发货')).toBeTruthy();
    expect(within(row(T.orderTotal)).getByText('¥29.70')).toBeTruthy();
    expect(within(row(T.orderPayment)).getByText('微信')).toBeTruthy();
    expect(within(row(T.orderStatus)).getByText(T.completed)).toBeTruthy();
    expect((screen.getByLabelText(T.kami) as HTMLTextAreaElement).value).toBe('user1:pass1');
  });

  it('titles the product in Chinese for Chinese readers', async () => {
    const { client } = shopWith([order()]);
    await openDetail('?order_id=LM1001', client, 'zh');
    await card();
    expect(within(row(T.orderName)).getByText('电报账号')).toBeTruthy();
  });

  it.each<[string, string, Answer[], boolean]>([
    ['an unknown number', '?order_id=NOPE', [null], true],
    ['a failing call', '?order_id=LM1001', [new Error('offline')], true],
    ['no parameters at all', '', [order()], false],
  ])('%s → "Order not found"', async (_name, search, answers, asked) => {
    const { client, reads } = shopWith(answers);
    await openDetail(search, client);
    expect(await screen.findByText(T.notFound)).toBeTruthy();
    expect(reads()).toHaveLength(asked ? 1 : 0);
    expect(screen.queryByRole('article')).toBeNull();
  });

  it('with both a number and an e-mail, uses the number', async () => {
    const { client, reads } = shopWith([order()]);
    await openDetail('?order_id=LM1001&email=buyer%40example.com', client);
    await card();
    expect(reads()).toEqual(['LM1001']);
  });

  it('an e-mail alone asks a signed-out visitor to sign in and reads no orders', async () => {
    const { client, reads } = shopWith([order()]);
    await openDetail('?email=a%2Bb%40example.com', client);
    expect(await screen.findByText(TEXTS.account.loginRequired)).toBeTruthy();
    expect(reads()).toHaveLength(0);
    expect(client.query.mock.calls.map(([path]) => path)).not.toContain('account.myOrders');
  });

  it('shows an order whose product is gone with empty product texts', async () => {
    const { client } = shopWith([order()], { item: null });
    await openDetail('?order_id=LM1001', client);
    await card();
    expect(within(row(T.orderTotal)).getByText('¥29.70')).toBeTruthy();
  });

  it('copies the order number and the credentials', async () => {
    const writeText = stubClipboard();
    const success = vi.spyOn(toast, 'success');
    const { client } = shopWith([order()]);
    await openDetail('?order_id=LM1001', client);
    await card();
    fireEvent.click(screen.getByRole('button', { name: T.copyOrderNo }));
    await act(async () => {});
    expect(writeText).toHaveBeenLastCalledWith('LM1001');
    expect(success).toHaveBeenLastCalledWith(T.copySuccess);
    fireEvent.click(screen.getByRole('button', { name: T.copyKami }));
    await act(async () => {});
    expect(writeText).toHaveBeenLastCalledWith('user1:pass1');
    expect(success).toHaveBeenLastCalledWith(T.copyKamiSuccess);
  });
});

describe('the order card by state', () => {
  it.each<[string, Partial<OrderRecord>, string, string | null]>([
    ['failed', { kami: '[]', fulfill_status: 'failed' }, T.failedBadge, T.failedHint],
    ['refunded', { kami: '', fulfill_status: 'refunded' }, T.refundedBadge, T.refundedHint],
    ['paid, nothing delivered yet', { kami: '  ', fulfill_status: null }, T.completed, null],
    ['waiting for payment', { status: 0, kami: '' }, T.pending, null],
    ['payment window closed', { status: 2, kami: '[]' }, T.expiredBadge, T.expiredHint],
    ['paid in dollars', { payment_usd: 12.5, payment: 'crypto' }, T.completed, null],
  ])('%s', async (_name, change, badge, hint) => {
    const { client } = shopWith([order(change)]);
    await openDetail('?order_id=LM1001', client);
    await card();
    expect(within(row(T.orderStatus)).getByText(badge)).toBeTruthy();
    if (hint) {
      expect(screen.getByText(hint)).toBeTruthy();
      expect(screen.queryByLabelText(T.kami)).toBeNull();
    } else {
      const box = screen.getByLabelText(T.kami) as HTMLTextAreaElement;
      expect(box.placeholder).toBe(T.copyKamiPlaceholder);
    }
    if (change.payment_usd) expect(within(row(T.orderTotal)).getByText('$12.50')).toBeTruthy();
  });
});

describe('delivery still running', () => {
  const processing = order({ kami: '', fulfill_status: 'processing' });
  const delivered = order({ kami: 'fresh:creds', fulfill_status: null });

  // The page is drawn on real timers (the test library waits on them) with the order held back;
  // the clock is then swapped for a fake one before the order, and with it the card, arrives.
  const openProcessing = async (answers: Answer[]) => {
    const first = deferred<OrderRecord>();
    const shop = shopWith([first.promise, ...answers]);
    const page = await openDetail('?order_id=LM1001', shop.client);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    first.resolve(processing);
    // The answer and then the product read hand over through timeouts; one fake millisecond
    // lets them all through, so the card's clock starts within 1 ms of zero.
    await tick(1);
    expect(screen.getByRole('article')).toBeTruthy();
    return { ...shop, page };
  };
  const tick = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

  it('asks every 3 s while processing, ignores failures, and stops once delivered', async () => {
    const { reads } = await openProcessing([processing, new Error('502'), delivered]);
    expect(screen.getByText(T.processingTitle)).toBeTruthy();
    expect(within(row(T.orderStatus)).getByText(T.processingBadge)).toBeTruthy();
    expect(reads()).toHaveLength(1);

    await tick(2998);
    expect(reads()).toHaveLength(1);
    await tick(2);
    expect(reads()).toHaveLength(2);
    await tick(3000);
    expect(reads()).toHaveLength(3);
    expect(screen.getByText(T.processingTitle)).toBeTruthy();
    await tick(3000);
    expect(reads()).toHaveLength(4);
    expect((screen.getByLabelText(T.kami) as HTMLTextAreaElement).value).toBe('fresh:creds');
    expect(within(row(T.orderStatus)).getByText(T.completed)).toBeTruthy();

    await tick(30_000);
    expect(reads()).toHaveLength(4);
  });

  it.each<[string, OrderRecord]>([
    ['failed', order({ kami: '', fulfill_status: 'failed' })],
    ['refunded', order({ kami: '[]', fulfill_status: 'refunded' })],
  ])('stops when delivery ends as %s', async (_name, ending) => {
    const { reads } = await openProcessing([ending]);
    await tick(30_000);
    expect(reads()).toHaveLength(2);
  });

  it('stops asking when the page goes away', async () => {
    const { reads, page } = await openProcessing([processing]);
    await tick(3000);
    expect(reads()).toHaveLength(2);
    page.unmount();
    await tick(30_000);
    expect(reads()).toHaveLength(2);
  });
});
