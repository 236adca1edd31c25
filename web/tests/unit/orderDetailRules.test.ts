import { describe, expect, it } from 'vitest';
import type { MyOrderItem } from '../../core/rpc/contract/account';
import { emailLookupHref, orderLookupHref } from '../../shop/orders/lookupLinks';
import {
  formatOrderTime,
  formatOrderTotal,
  fromMyOrderItem,
  hasCredentials,
  orderDisplayState,
  type DeliveryState,
  type OrderDisplayState,
} from '../../shop/orders/orderState';

describe('order display state', () => {
  it.each<[string, DeliveryState, OrderDisplayState]>([
    [
      'credentials beat everything',
      { status: 0, kami: 'a:b', fulfill_status: 'failed' },
      'completed',
    ],
    ['processing', { status: 1, kami: '', fulfill_status: 'processing' }, 'processing'],
    [
      '"[]" is no credentials',
      { status: 1, kami: '[]', fulfill_status: 'processing' },
      'processing',
    ],
    ['blanks are no credentials', { status: 1, kami: '  \n', fulfill_status: 'failed' }, 'failed'],
    ['refunded', { status: 1, kami: '', fulfill_status: 'refunded' }, 'refunded'],
    ['paid without delivery news', { status: 1, kami: '', fulfill_status: null }, 'completed'],
    [
      'paid, "[]" and nothing else',
      { status: 1, kami: ' [] ', fulfill_status: undefined },
      'completed',
    ],
    ['waiting for payment', { status: 0, kami: '', fulfill_status: null }, 'pending'],
    // A closed payment window is never offered as awaiting payment.
    ['timed out', { status: 2, kami: '[]', fulfill_status: null }, 'expired'],
    [
      'timed out, yet delivering',
      { status: 2, kami: '', fulfill_status: 'processing' },
      'processing',
    ],
    ['timed out, yet delivered', { status: 2, kami: 'a:b', fulfill_status: null }, 'completed'],
    ['an unknown status', { status: 7, kami: '', fulfill_status: null }, 'pending'],
  ])('%s', (_name, order, expected) => {
    expect(orderDisplayState(order)).toBe(expected);
  });

  it.each<[string | null | undefined, boolean]>([
    ['user:pass', true],
    ['[]', false],
    [' [] ', false],
    ['', false],
    [null, false],
    ['[{"u":"a"}]', true],
  ])('credentials %j present: %s', (kami, expected) => {
    expect(hasCredentials(kami)).toBe(expected);
  });
});

describe('formatOrderTotal', () => {
  it.each<[number | null | undefined, number, number, string]>([
    [12.5, 99, 1, '$12.50'],
    [null, 9.9, 3, '¥29.70'],
    [0, 9.9, 3, '¥29.70'],
    [undefined, 0.1, 3, '¥0.30'],
    [1.005, 1, 1, '$1.00'],
    [19.999, 1, 1, '$20.00'],
    [-1, 5, 2, '¥10.00'],
  ])('payment_usd %s, price %s × %s → %s', (payment_usd, price, num, expected) => {
    expect(formatOrderTotal({ payment_usd, price, num })).toBe(expected);
  });
});

describe('order sources', () => {
  it('maps a history item onto the card fields', () => {
    const item: MyOrderItem = {
      id: 7,
      order_id: 'ORD7',
      product_id: 3,
      num: 2,
      email: 'a@b.co',
      price: 5,
      paymentUsd: 1.5,
      status: 1,
      kami: 'k',
      fulfill_status: null,
      payment: 'crypto',
      createdAt: '2024-05-01T02:03:04Z',
      product: { title: '标题', title_en: 'Title', pay_type: '自动发货' },
    };
    expect(fromMyOrderItem(item)).toEqual({
      order_id: 'ORD7',
      product_id: 3,
      num: 2,
      email: 'a@b.co',
      price: 5,
      payment_usd: 1.5,
      status: 1,
      kami: 'k',
      fulfill_status: null,
      payment: 'crypto',
      created_at: '2024-05-01T02:03:04Z',
      product: item.product,
    });
  });

  it('shows the order time in the shop time zone, and unreadable times as they came', () => {
    expect(formatOrderTime('2024-05-01T02:03:04Z', 'en')).toMatch(/05\/01\/2024,? 10:03:04/);
    expect(formatOrderTime('soon', 'en')).toBe('soon');
  });
});

describe('look-up links', () => {
  it.each<[string, string | null]>([
    ['a+tag@example.com', '/orders/detail?email=a%2Btag%40example.com'],
    ['not-an-email', null],
    ['', null],
  ])('e-mail %j → %s', (text, expected) => {
    expect(emailLookupHref(text)).toBe(expected);
    if (expected) {
      expect(new URLSearchParams(expected.split('?')[1]).get('email')).toBe(text);
    }
  });

  it.each<[string, string | null]>([
    ['LM2024', '/orders/detail?order_id=LM2024'],
    ['  LM 1&x  ', '/orders/detail?order_id=LM%201%26x'],
    ['   ', null],
  ])('order number %j → %s', (text, expected) => {
    expect(orderLookupHref(text)).toBe(expected);
  });
});
