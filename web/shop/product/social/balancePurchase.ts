import type { ExternalId } from '../../../core/rpc/contract/common';
import type { ProductVariant } from '../../../core/rpc/contract/unifiedProducts';
import { serviceUrl } from '../../../core/rpc/serviceUrl';
import { postSettle } from '../../payment/postSettle';

/** What a balance purchase buys; the session token is added when it is sent. */
export interface BalanceOrder {
  productId: number;
  num: number;
  subcategory: string;
  variantExternalId: ExternalId;
  logicalVariantId?: number | string;
  locale: string;
}

export interface BalancePurchaseRequest extends BalanceOrder {
  sessionToken: string;
}

export type BalanceOutcome =
  | { kind: 'paid'; orderId: string; processing: boolean }
  | { kind: 'insufficient' }
  | { kind: 'unauthorized' }
  /** `message` is the service's own text, when it gave one. */
  | { kind: 'failed'; message?: string };

async function readJson(response: Response): Promise<Record<string, unknown>> {
  try {
    const body: unknown = await response.json();
    return body !== null && typeof body === 'object' ? (body as Record<string, unknown>) : {};
  } catch {
    // A body that is not JSON says nothing beyond its status.
    return {};
  }
}

/**
 * Pays for an order from the customer's balance. The idempotency key lets the service recognise
 * a repeat of the same purchase (a retry after a lost answer, or the resubmission after signing
 * in), so the balance is charged once. Never throws.
 */
export async function postBalancePurchase(
  request: BalancePurchaseRequest,
  idempotencyKey: string,
): Promise<BalanceOutcome> {
  let response: Response;
  try {
    response = await fetch(serviceUrl('/api/orders/balance'), {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'Idempotency-Key': idempotencyKey },
      body: JSON.stringify(request),
    });
  } catch {
    return { kind: 'failed' };
  }
  const body = await readJson(response);
  if (response.ok && body.order_id != null && body.order_id !== '') {
    return { kind: 'paid', orderId: String(body.order_id), processing: body.processing === true };
  }
  if (body.code === 'insufficient_balance') return { kind: 'insufficient' };
  if (body.code === 'unauthorized') return { kind: 'unauthorized' };
  const message = typeof body.error === 'string' && body.error.trim() ? body.error : undefined;
  return { kind: 'failed', message };
}

/**
 * Partner-sourced variants are reserved with the partner before ordering, so that the order can
 * be delivered at once. Its answer does not matter and a failure never stops the order.
 */
export async function preparePartnerVariant(variant: ProductVariant): Promise<void> {
  if (variant.sourcingMode !== 'direct') return;
  if (variant.externalId == null || variant.externalId === '') return;
  await postSettle('/api/accsmarket/products/partners', { productId: variant.externalId });
}

/**
 * What identifies a purchase intent: everything the request says about what is bought (the
 * service refuses a known key that comes with a different request) and where it is sent, never
 * the token, which a sign-in in between replaces.
 */
export function purchaseIntent(order: BalanceOrder, email: string): string {
  return JSON.stringify([
    order.productId,
    order.subcategory,
    order.variantExternalId,
    order.logicalVariantId ?? null,
    order.num,
    order.locale,
    email,
  ]);
}
