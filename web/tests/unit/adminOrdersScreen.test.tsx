import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import OrdersScreen from '../../admin/orders/OrdersScreen';
import { toast } from '../../core/toast';
import type { AdminOrderRow } from '../../core/rpc/contract/orders';
import { fakeAdminClient, renderAdmin, signedInAs } from './adminHarness';
import { stubFetch } from './helpers';

vi.mock('../../core/toast', () => ({
  toast: { error: vi.fn(), message: vi.fn(), success: vi.fn(), dismiss: vi.fn() },
}));

const order = (orderId: string, over: Partial<AdminOrderRow> = {}): AdminOrderRow => ({
  orderId,
  email: `${orderId.toLowerCase()}@buyer.io`,
  productTitle: 'Gmail',
  subcategory: '',
  num: 2,
  paymentUsd: 0,
  price: 30,
  status: 3,
  createdAt: '2026-03-01T04:00:00Z',
  isAccs: false,
  records: [],
  ...over,
});

const page = (rows: AdminOrderRow[]) => ({ rows, nextCursor: null, hasMore: false });

/** A list whose answers the test hands out one by one, in any order. */
function heldList() {
  const waiting: Array<{
    input: Record<string, unknown>;
    answer: (rows: AdminOrderRow[]) => void;
  }> = [];
  const client = fakeAdminClient((path, input) => {
    if (path !== 'orders.adminOrderList') return [];
    return new Promise((resolve) =>
      waiting.push({
        input: input as Record<string, unknown>,
        answer: (rows) => resolve(page(rows)),
      }),
    );
  });
  return { client, waiting };
}

const shownOrders = () =>
  [...document.querySelectorAll('tr[data-order]')].map((row) => row.getAttribute('data-order'));

const search = (email: string) => {
  fireEvent.change(screen.getByPlaceholderText('按买家邮箱筛选'), { target: { value: email } });
  fireEvent.click(screen.getByRole('button', { name: '搜索' }));
};

describe('order list: answers out of order', () => {
  it('keeps the newest filter when an older answer arrives last', async () => {
    const { client, waiting } = heldList();
    await renderAdmin(<OrdersScreen />, { client });
    await waitFor(() => expect(waiting).toHaveLength(1));
    search('first@x.io');
    search('second@x.io');
    await waitFor(() => expect(waiting).toHaveLength(3));
    expect(waiting.map((w) => w.input.email)).toEqual([undefined, 'first@x.io', 'second@x.io']);

    await act(async () => waiting[2]!.answer([order('NEW1')]));
    await waitFor(() => expect(shownOrders()).toEqual(['NEW1']));
    await act(async () => waiting[1]!.answer([order('OLD1'), order('OLD2')]));
    await act(async () => waiting[0]!.answer([order('START')]));
    expect(shownOrders()).toEqual(['NEW1']);
  });
});

describe('reissue dialog: one action key per opening', () => {
  async function openReissue() {
    fireEvent.click(within(screen.getByRole('table')).getByRole('button', { name: '补发' }));
    return screen.findByRole('dialog', { name: '补发卡密/账号' });
  }
  const keyOf = (fetchMock: ReturnType<typeof stubFetch>, call: number) =>
    new Headers(fetchMock.mock.calls[call]![1]?.headers).get('Idempotency-Key');

  it('sends the same key on a second confirm and a new key for a new dialog', async () => {
    signedInAs();
    const refreshed: unknown[] = [];
    const client = fakeAdminClient((path, input) => {
      if (path !== 'orders.adminOrderList') return [];
      if ((input as { limit: number }).limit === 1) refreshed.push(input);
      return page([order('LM7', { num: 0 })]);
    });
    // The service refuses, so the dialog stays open for a second try.
    const fetchMock = stubFetch({ ok: false, error: '卡密库存不足' }, 409);
    await renderAdmin(<OrdersScreen />, { client });
    await screen.findByText('LM7');

    let dialog = await openReissue();
    const num = within(dialog).getByRole('spinbutton', { name: '补发数量' }) as HTMLInputElement;
    expect(num.value).toBe('1');
    fireEvent.change(num, { target: { value: 'abc' } });
    const confirm = within(dialog).getByRole('button', { name: '确认补发' });
    fireEvent.click(confirm);
    fireEvent.click(confirm);
    await waitFor(() => expect(refreshed).toHaveLength(1));
    // The second click came while the first ran, and was ignored.
    expect(fetchMock).toHaveBeenCalledTimes(1);
    fireEvent.click(confirm);
    await waitFor(() => expect(fetchMock).toHaveBeenCalledTimes(2));

    const [url, init] = fetchMock.mock.calls[0]!;
    expect(String(url)).toMatch(/\/api\/admin\/reissue$/);
    expect(JSON.parse(String(init?.body))).toEqual({ orderId: 'LM7', num: 1 });
    expect(new Headers(init?.headers).get('content-type')).toBe('application/json');
    const first = keyOf(fetchMock, 0);
    expect(first).toMatch(/^[0-9a-f-]{36}$/);
    expect(keyOf(fetchMock, 1)).toBe(first);
    expect(toast.error).toHaveBeenCalledWith('补发失败:卡密库存不足');
    expect(toast.success).not.toHaveBeenCalled();
    // The refused reissue still refreshed the order by its number.
    expect(refreshed[0]).toEqual({ orderId: 'LM7', limit: 1 });

    fireEvent.click(within(dialog).getByRole('button', { name: '取消' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    dialog = await openReissue();
    fireEvent.click(within(dialog).getByRole('button', { name: '确认补发' }));
    await waitFor(() => expect(fetchMock).toHaveBeenCalledTimes(3));
    expect(keyOf(fetchMock, 2)).not.toBe(first);
  });
});

describe('resend dialog', () => {
  it.each([
    [200, { ok: true, mode: 'reissue' }, 'success', '已重发最近一次补发邮件', false],
    [200, { ok: true, mode: 'original' }, 'success', '已重发原始发货邮件', false],
    [409, { ok: false, error: '没有可重发的邮件' }, 'error', '重发失败:没有可重发的邮件', true],
    [500, {}, 'error', '重发失败', true],
  ] as const)('status %i answering %j toasts %s %j', async (status, answer, kind, text, stays) => {
    signedInAs();
    const client = fakeAdminClient((path) =>
      path === 'orders.adminOrderList' ? page([order('LM9')]) : [],
    );
    const fetchMock = stubFetch(answer, status);
    await renderAdmin(<OrdersScreen />, { client });
    await screen.findByText('LM9');
    fireEvent.click(screen.getByRole('button', { name: '重发卡密' }));
    const dialog = await screen.findByRole('dialog', { name: '重发卡密邮件' });
    fireEvent.click(within(dialog).getByRole('button', { name: '发送' }));
    await waitFor(() => expect(toast[kind]).toHaveBeenCalledWith(text));
    expect(JSON.parse(String(fetchMock.mock.calls[0]![1]?.body))).toEqual({ orderId: 'LM9' });
    await waitFor(() => expect(screen.queryByRole('dialog') !== null).toBe(stays));
  });
});
