import type { CreatedRecharge, RechargeMethod } from '../../../core/rpc/contract/account';
import type { PayOption } from '../../../core/rpc/contract/nowpayments';
import { cryptoDetails } from '../../payment/cryptoDetails';
import type { CryptoPaymentInfo } from '../../payment/PaymentDialog';
import { isPayOptionDisabled } from '../../payment/payOptions';

export const AMOUNT_MAX_CHARS = 9;
export const QUICK_AMOUNTS = [10, 50, 100, 200] as const;
export const INITIAL_AMOUNT_TEXT = '50';
export const DEFAULT_CRYPTO_CURRENCY = 'usdttrc20';
/** How often an open recharge asks whether it was credited, and nudges a crypto settlement. */
export const RECHARGE_POLL_MS = 3000;

/** The amount field keeps digits and dots only, and at most nine characters of them. */
export function filterAmountText(text: string): string {
  return text.replace(/[^0-9.]/g, '').slice(0, AMOUNT_MAX_CHARS);
}

/** The dollars an amount text stands for: its leading number ("1.2.3" is 1.2), else 0. */
export function readAmount(text: string): number {
  const value = Number.parseFloat(text);
  return Number.isFinite(value) ? value : 0;
}

/** The crypto minimum as the buyer is told it: whole dollars, rounded up. */
export function minimumDollars(option: PayOption): string {
  return `$${Math.ceil(option.minUsd)}`;
}

export interface RechargeChoice {
  amount: number;
  method: RechargeMethod;
  /** The chosen crypto currency among those offered; undefined when it is not offered (yet). */
  currency: PayOption | undefined;
}

/** Whether the form cannot be sent as it stands. */
export function rechargeBlocked({ amount, method, currency }: RechargeChoice): boolean {
  if (!(amount > 0)) return true;
  if (method === 'nowpayments') return !currency || isPayOptionDisabled(currency, amount);
  return false;
}

/** What the payment dialog shows for a created recharge. */
export interface RechargePayment {
  rechargeId: string;
  view: 'weixin' | 'crypto';
  qrCodeUrl: string;
  payUrl: string | null;
  amountCny: number;
  crypto: CryptoPaymentInfo | null;
}

/** The dialog's contents from the service's answer; the chosen currency fills a missing one. */
export function paymentFromRecharge(answer: CreatedRecharge, chosen: string): RechargePayment {
  const base = {
    rechargeId: answer.order_id,
    qrCodeUrl: answer.qrcode_url ?? '',
    payUrl: answer.pay_url ?? null,
    amountCny: answer.amount_cny ?? 0,
  };
  if (answer.pay_method === 'weixin' && answer.qrcode_url) {
    return { ...base, view: 'weixin', crypto: null };
  }
  if (answer.pay_method === 'nowpayments' && answer.pay_address) {
    return {
      ...base,
      view: 'crypto',
      crypto: cryptoDetails(answer, chosen),
    };
  }
  // Nothing to pay with was given: the WeChat view keeps its loading state while the status
  // watch still runs, so a payment made some other way is still noticed.
  return { ...base, view: 'weixin', crypto: null };
}
