import { describe, expect, it } from 'vitest';
import type { CreatedRecharge } from '../../core/rpc/contract/account';
import type { PayOption } from '../../core/rpc/contract/nowpayments';
import {
  filterAmountText,
  minimumDollars,
  paymentFromRecharge,
  readAmount,
  rechargeBlocked,
  type RechargeChoice,
} from '../../shop/account/recharge/rechargeRules';

const option = (minUsd: number): PayOption => ({
  value: 'usdttrc20',
  label: 'USDT',
  network: 'TRC20',
  minUsd,
});

describe('the amount field', () => {
  it.each([
    ['12a.5', '12.5'],
    ['1234567890', '123456789'],
    ['$ 1,000.50', '1000.50'],
    ['1.2.3', '1.2.3'],
    ['-5', '5'],
    ['１２', ''],
    ['', ''],
  ])('typing %j leaves %j', (typed, kept) => {
    expect(filterAmountText(typed)).toBe(kept);
  });

  it.each([
    ['50', 50],
    ['1.2.3', 1.2],
    ['12.', 12],
    ['.5', 0.5],
    ['.', 0],
    ['', 0],
    ['007', 7],
  ])('%j is read as %s dollars', (text, amount) => {
    expect(readAmount(text)).toBe(amount);
  });
});

describe('whether the form can be sent', () => {
  it.each<[string, RechargeChoice, boolean]>([
    ['WeChat, some amount', { amount: 5, method: 'weixin', currency: undefined }, false],
    ['no amount', { amount: 0, method: 'weixin', currency: undefined }, true],
    ['crypto at the minimum', { amount: 11, method: 'nowpayments', currency: option(11) }, false],
    ['crypto below it', { amount: 10.99, method: 'nowpayments', currency: option(11) }, true],
    [
      'crypto, currency not offered',
      { amount: 500, method: 'nowpayments', currency: undefined },
      true,
    ],
  ])('%s → blocked %s', (_name, choice, blocked) => {
    expect(rechargeBlocked(choice)).toBe(blocked);
  });

  it.each([
    [11, '$11'],
    [10.01, '$11'],
    [0.5, '$1'],
  ])('a minimum of %s is told as %s', (minUsd, text) => {
    expect(minimumDollars(option(minUsd))).toBe(text);
  });
});

describe('the payment a created recharge opens', () => {
  const crypto: CreatedRecharge = {
    order_id: 'R9',
    pay_method: 'nowpayments',
    pay_address: 'TAddr',
    pay_amount: 20.5,
    pay_currency: '',
    pay_network: 'TRC20',
    payin_extra_id: 'memo-1',
  };

  it('crypto: details from the answer, the chosen currency and 1200 s where it says none', () => {
    expect(paymentFromRecharge(crypto, 'usdttrc20')).toEqual({
      rechargeId: 'R9',
      view: 'crypto',
      qrCodeUrl: '',
      payUrl: null,
      amountCny: 0,
      crypto: {
        amount: 20.5,
        address: 'TAddr',
        currency: 'usdttrc20',
        network: 'TRC20',
        memo: 'memo-1',
        remainingSeconds: 1200,
      },
    });
  });

  it.each<[string, CreatedRecharge, 'weixin' | 'crypto']>([
    [
      'WeChat with a QR address',
      { order_id: 'R1', pay_method: 'weixin', qrcode_url: 'https://q/1.svg', amount_cny: 72 },
      'weixin',
    ],
    ['WeChat without one', { order_id: 'R1', pay_method: 'weixin' }, 'weixin'],
    ['crypto without an address', { order_id: 'R1', pay_method: 'nowpayments' }, 'weixin'],
  ])('%s → the %s view', (_name, answer, view) => {
    const payment = paymentFromRecharge(answer, 'btc');
    expect(payment.view).toBe(view);
    expect(payment.crypto).toBeNull();
    expect(payment.qrCodeUrl).toBe(answer.qrcode_url ?? '');
  });
});
