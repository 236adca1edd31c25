import { serviceUrl } from '../../../core/rpc/serviceUrl';
import { PARTNER_TEXT, safePaymentUrl } from './partnerRules';

export const PARTNER_ORDER_PATH = '/api/accsmarket/order';

export interface PartnerOrderRequest {
  /** The partner product number (the key without its "a-"). */
  productId: number;
  quantity: number;
  email: string;
  paymentSystem: string;
}

/** What one attempt came to. `failure` "noPayment" is a success answer that cannot be paid. */
export type PartnerOrderOutcome =
  | { ok: true; paymentUrl: string; orderId: string }
  | { ok: false; failure: 'rejected' | 'network'; message: string }
  | { ok: false; failure: 'noPayment' };

function textOf(value: unknown): string {
  return typeof value === 'string' ? value.trim() : '';
}

/**
 * Places the order at the partner through the service. The key names the purchase so that a
 * resent request (after a lost answer) is not taken for a second order.
 */
export async function placePartnerOrder(
  request: PartnerOrderRequest,
  idempotencyKey: string,
): Promise<PartnerOrderOutcome> {
  let status: number;
  let body: unknown;
  try {
    const response = await fetch(serviceUrl(PARTNER_ORDER_PATH), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'Idempotency-Key': idempotencyKey },
      body: JSON.stringify(request),
    });
    status = response.status;
    body = await response.json();
  } catch {
    return { ok: false, failure: 'network', message: PARTNER_TEXT.networkError };
  }
  const record = typeof body === 'object' && body !== null ? (body as Record<string, unknown>) : {};
  if (status < 200 || status >= 300) {
    const message = textOf(record.error) || textOf(record.message) || PARTNER_TEXT.orderFailed;
    return { ok: false, failure: 'rejected', message };
  }
  const paymentUrl = safePaymentUrl(record.paymentUrl);
  if (!paymentUrl) return { ok: false, failure: 'noPayment' };
  const orderId = record.orderId;
  return {
    ok: true,
    paymentUrl,
    orderId: typeof orderId === 'number' ? String(orderId) : textOf(orderId),
  };
}

/** What identifies a partner purchase intent: everything the request says about what is bought. */
export function partnerIntent(request: PartnerOrderRequest): string {
  return JSON.stringify([
    request.productId,
    request.quantity,
    request.email,
    request.paymentSystem,
  ]);
}

/**
 * Opens the payment page from the buyer's click. In a browser it is a new tab that cannot reach
 * back to this page; the desktop window hands a clicked-open web address to the system browser.
 * Returns false (and opens nothing) for anything but an http(s) address.
 */
export function openPaymentPage(address: string): boolean {
  const url = safePaymentUrl(address);
  if (!url) return false;
  window.open(url, '_blank', 'noopener,noreferrer');
  return true;
}
