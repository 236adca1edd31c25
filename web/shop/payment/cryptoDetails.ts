import type { CryptoPaymentInfo } from './PaymentDialog';

/** Seconds a crypto payment is given when the service names no deadline. */
export const DEFAULT_CRYPTO_SECONDS = 1200;

/** The transfer fields of a created order or recharge that pays by crypto. */
export interface CryptoTransferAnswer {
  pay_address?: string | null;
  pay_amount?: number | null;
  pay_currency?: string | null;
  pay_network?: string | null;
  payin_extra_id?: string | null;
  remaining_seconds?: number | null;
}

/**
 * What the payment dialog's crypto view shows for a created order or recharge: nothing without
 * an address; the chosen currency fills a missing one.
 */
export function cryptoDetails(answer: CryptoTransferAnswer, chosen = ''): CryptoPaymentInfo | null {
  if (!answer.pay_address) return null;
  return {
    amount: answer.pay_amount ?? 0,
    address: answer.pay_address,
    currency: answer.pay_currency || chosen,
    network: answer.pay_network,
    memo: answer.payin_extra_id,
    remainingSeconds: answer.remaining_seconds ?? DEFAULT_CRYPTO_SECONDS,
  };
}
