import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  watchOrderPayment,
  type OrderPaymentState,
  type OrderPaymentWatchDeps,
} from '../../shop/payment/paymentWatchLoop';
import { deferred } from './rpcFakes';

type Answer = OrderPaymentState | null | Error | Promise<OrderPaymentState>;

const wx = (status: number, order_id = 'W1'): OrderPaymentState => ({
  status,
  payment: '微信',
  order_id,
});
const crypto = (status: number): OrderPaymentState => ({
  status,
  payment: 'crypto',
  order_id: 'C1',
});

/** A watch over scripted status answers; every step it takes is logged in order. */
function scriptedWatch(answers: Answer[], orderId = 'W1') {
  const log: string[] = [];
  const deps: OrderPaymentWatchDeps = {
    readOrder: vi.fn(async (id: string) => {
      log.push(`read ${id}`);
      const next = answers.shift();
      if (next instanceof Error) throw next;
      return next;
    }),
    settleWeChat: vi.fn(async (id: string) => {
      log.push(`settle ${id}`);
    }),
    wait: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
    closeDialog: vi.fn(() => log.push('close')),
    openOrder: vi.fn((id: string) => log.push(`open ${id}`)),
    timedOut: vi.fn(() => log.push('timed out')),
  };
  const stop = watchOrderPayment(orderId, deps);
  return { log, deps, stop };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('watchOrderPayment', () => {
  it('asks every 3 s, settling WeChat orders after each wait, and opens the paid order', async () => {
    const { log } = scriptedWatch([wx(0), wx(0), wx(1)]);
    await vi.advanceTimersByTimeAsync(2999);
    expect(log).toEqual(['read W1']);
    await vi.advanceTimersByTimeAsync(1);
    expect(log).toEqual(['read W1', 'settle W1', 'read W1']);
    await vi.advanceTimersByTimeAsync(3000);
    expect(log).toEqual([
      'read W1',
      'settle W1',
      'read W1',
      'settle W1',
      'read W1',
      'close',
      'open W1',
    ]);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(log).toHaveLength(7);
  });

  it('never settles a crypto order', async () => {
    const { log } = scriptedWatch([crypto(0), crypto(1)], 'C1');
    await vi.advanceTimersByTimeAsync(3000);
    expect(log).toEqual(['read C1', 'read C1', 'close', 'open C1']);
  });

  it('follows the order number the service answers with', async () => {
    const { log } = scriptedWatch([wx(0, 'W1-NEW'), wx(1, 'W1-NEW')]);
    await vi.advanceTimersByTimeAsync(3000);
    expect(log).toEqual(['read W1', 'settle W1-NEW', 'read W1-NEW', 'close', 'open W1-NEW']);
  });

  it.each<[string, Answer[], string[]]>([
    [
      'timed out: toast, then close',
      [crypto(0), crypto(2)],
      ['read C1', 'read C1', 'timed out', 'close'],
    ],
    ['a failed status call ends quietly', [new Error('offline')], ['read C1']],
    ['an unknown order ends quietly', [null], ['read C1']],
    ['any other status ends without a step', [crypto(3)], ['read C1']],
  ])('%s', async (_name, answers, expected) => {
    const { log } = scriptedWatch(answers, 'C1');
    await vi.advanceTimersByTimeAsync(60_000);
    expect(log).toEqual(expected);
  });

  it('keeps one status request outstanding, however long it takes', async () => {
    const held = deferred<OrderPaymentState>();
    const { log } = scriptedWatch([wx(0), held.promise, wx(1)]);
    await vi.advanceTimersByTimeAsync(3000);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(log).toEqual(['read W1', 'settle W1', 'read W1']);
    held.resolve(wx(0));
    await vi.advanceTimersByTimeAsync(3000);
    expect(log.slice(3)).toEqual(['settle W1', 'read W1', 'close', 'open W1']);
  });

  it('a failed settle request does not stop the watch', async () => {
    const { log, deps } = scriptedWatch([wx(0), wx(1)]);
    vi.mocked(deps.settleWeChat).mockRejectedValueOnce(new Error('502'));
    await vi.advanceTimersByTimeAsync(3000);
    expect(log).toEqual(['read W1', 'read W1', 'close', 'open W1']);
  });

  it('stopped during the wait: no settle request and no further read', async () => {
    const { log, stop } = scriptedWatch([wx(0), wx(1)]);
    await vi.advanceTimersByTimeAsync(1500);
    stop();
    await vi.advanceTimersByTimeAsync(30_000);
    expect(log).toEqual(['read W1']);
  });

  it('stopped while the settle request is out: no further read', async () => {
    const { log, stop, deps } = scriptedWatch([wx(0), wx(1)]);
    vi.mocked(deps.settleWeChat).mockImplementationOnce(async () => {
      log.push('settle W1');
      stop();
    });
    await vi.advanceTimersByTimeAsync(30_000);
    expect(log).toEqual(['read W1', 'settle W1']);
  });

  it('a paid answer that arrives after stopping opens nothing', async () => {
    const held = deferred<OrderPaymentState>();
    const { log, stop } = scriptedWatch([held.promise]);
    stop();
    held.resolve(wx(1));
    await vi.advanceTimersByTimeAsync(0);
    expect(log).toEqual(['read W1']);
  });
});
