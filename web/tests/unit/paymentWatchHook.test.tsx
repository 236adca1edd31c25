import { act, fireEvent, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { OrderRecord } from '../../core/rpc/contract/orders';
import { serviceUrl } from '../../core/rpc/serviceUrl';
import { toast } from '../../core/toast';
import { useOrderPaymentWatch } from '../../shop/payment/watchOrderPayment';
import { fakeClient, renderPage } from './paymentHarness';

function Checkout({ onClose }: { onClose: () => void }) {
  const watch = useOrderPaymentWatch(onClose);
  return (
    <button type="button" onClick={() => watch('W1')}>
      pay
    </button>
  );
}

const answer = (status: number, payment = '微信') => ({ status, payment, order_id: 'W1' });

/**
 * The checkout screen with a service that answers the status reads in turn, the watch started
 * under fake timers.
 */
async function startWatch(statuses: Array<Partial<OrderRecord> | Error>) {
  const settle = vi.fn(async (_url: string, _init?: RequestInit) => ({ ok: true }) as Response);
  vi.stubGlobal('fetch', settle);
  const client = fakeClient(async (path) => {
    if (path !== 'orders.byOrderId') throw new Error(path);
    const next = statuses.shift();
    if (next instanceof Error) throw next;
    return next ?? null;
  });
  const onClose = vi.fn();
  const page = await renderPage(<Checkout onClose={onClose} />, { path: '/buy/d-12', client });
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  fireEvent.click(screen.getByRole('button', { name: 'pay' }));
  await act(async () => {});
  const reads = () => client.mutation.mock.calls.length;
  return { page, onClose, settle, reads };
}

afterEach(() => {
  vi.useRealTimers();
});

describe('useOrderPaymentWatch', () => {
  it('settles a WeChat order between reads, then replaces the page with the paid order', async () => {
    const { page, onClose, settle, reads } = await startWatch([answer(0), answer(1)]);
    expect(reads()).toBe(1);
    expect(settle).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(3000));
    expect(settle).toHaveBeenCalledTimes(1);
    const [url, init] = settle.mock.calls[0];
    expect(url).toBe(serviceUrl('/api/orders/settle-wx'));
    expect(init).toMatchObject({
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ orderId: 'W1' }),
    });
    expect(reads()).toBe(2);
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(page.location()).toBe('/orders/detail?order_id=W1');
    expect(page.navigation()).toBe('REPLACE');
  });

  it('a timed-out order: the fixed toast, the dialog closed, the page left alone', async () => {
    const error = vi.spyOn(toast, 'error');
    const { page, onClose } = await startWatch([answer(0, 'crypto'), answer(2, 'crypto')]);
    await act(() => vi.advanceTimersByTimeAsync(3000));
    expect(error).toHaveBeenCalledWith('订单已超时，请重新下单');
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(page.location()).toBe('/buy/d-12');
  });

  it('a failed status read ends the watch without a word', async () => {
    const error = vi.spyOn(toast, 'error');
    const { reads, onClose } = await startWatch([new Error('offline'), answer(1)]);
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    expect(reads()).toBe(1);
    expect(error).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
  });

  it('leaving the screen stops the watch at its next step', async () => {
    const { page, reads, settle } = await startWatch([answer(0), answer(1)]);
    page.unmount();
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    expect(reads()).toBe(1);
    expect(settle).not.toHaveBeenCalled();
  });
});
