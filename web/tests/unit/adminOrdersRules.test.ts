import { describe, expect, it } from 'vitest';
import {
  orderAmount,
  orderStatusLabel,
  orderTime,
  presetQuantity,
  reissueQuantity,
  reissueSourceLabel,
  withReason,
} from '../../admin/orders/format';
import { EMPTY_FILTER, orderListInput } from '../../admin/orders/useOrderList';

describe('reissue quantity', () => {
  it.each([
    ['0', 1],
    ['abc', 1],
    ['', 1],
    ['   ', 1],
    ['2.7', 2],
    ['250', 100],
    ['100', 100],
    ['1', 1],
    ['-3', 1],
    ['0.4', 1],
    ['7', 7],
  ])('typed %j is sent as %i', (typed, sent) => {
    expect(reissueQuantity(typed)).toBe(sent);
  });

  it.each([
    [0, 1],
    [3, 3],
    [500, 100],
    [Number.NaN, 1],
  ])('an order of %d presets the field to %i', (num, preset) => {
    expect(presetQuantity(num)).toBe(preset);
  });
});

describe('order list input', () => {
  it('trims each filter and leaves out the empty ones', () => {
    expect(
      orderListInput({ email: '  a@b.c ', orderId: '   ', category: 'tg', subcategory: '' }),
    ).toEqual({ email: 'a@b.c', category: 'tg', limit: 20 });
    expect(orderListInput(EMPTY_FILTER)).toEqual({ limit: 20 });
  });
});

describe('order cells', () => {
  it.each([
    [12.5, 88, '$12.5'],
    [0, 88.8, '¥88.8'],
    [0, 0, '¥0'],
  ])('paid $%d / ¥%d shows %s', (usd, yuan, shown) => {
    expect(orderAmount(usd, yuan)).toBe(shown);
  });

  it.each([
    [0, 'zh', '待付款'],
    [3, 'en', 'Delivered'],
    [9, 'en', '9'],
  ] as const)('status %i in %s reads %s', (status, language, label) => {
    expect(orderStatusLabel(status, language)).toBe(label);
  });

  it.each([
    ['kami_pool', 'zh', '国内卡密池'],
    ['accs_direct', 'en', 'Live purchase'],
    ['elsewhere', 'en', 'elsewhere'],
  ] as const)('source %s in %s reads %s', (source, language, label) => {
    expect(reissueSourceLabel(source, language)).toBe(label);
  });

  it('writes order times in the shop time zone, across midnight UTC', () => {
    // 16:30 UTC is half past midnight of the next day in Shanghai.
    const at = '2026-03-01T16:30:00Z';
    expect(orderTime(at, 'en')).toBe('03/02/2026, 00:30');
    expect(orderTime(at, 'zh')).toBe('2026/03/02 00:30');
  });

  it.each([
    ['库存不足', 'Reissue failed:库存不足'],
    [undefined, 'Reissue failed'],
    ['  ', 'Reissue failed'],
  ])('a failure with reason %j toasts %j', (reason, shown) => {
    expect(withReason('Reissue failed', reason)).toBe(shown);
  });
});
