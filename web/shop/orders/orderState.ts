import type { TimeValue } from '../../core/rpc/contract/common';
import type { MyOrderItem } from '../../core/rpc/contract/account';
import type { OrderRecord, StandardProductSummary } from './orderSources';

export type FulfilStatus = 'processing' | 'failed' | 'refunded';

/** One order as the order card shows it, from either the look-up or the customer's history. */
export interface OrderView {
  order_id: string;
  product_id: number;
  num: number;
  email: string;
  /** Unit price in yuan. */
  price: number;
  /** Dollars paid; 0 or absent for yuan orders. */
  payment_usd?: number | null;
  /** 0 waiting for payment, 1 paid, 2 timed out. */
  status: number;
  kami: string;
  fulfill_status?: FulfilStatus | null;
  payment: string;
  created_at: TimeValue;
  product: StandardProductSummary;
}

/** The part of an order that changes while delivery runs. */
export interface DeliveryState {
  status: number;
  kami: string;
  fulfill_status?: FulfilStatus | null;
}

export type OrderDisplayState =
  'completed' | 'processing' | 'failed' | 'refunded' | 'expired' | 'pending';

/** Badge text key in the `order` texts for each state. */
export const STATE_BADGE_KEY: Record<OrderDisplayState, string> = {
  completed: 'completed',
  processing: 'processingBadge',
  failed: 'failedBadge',
  refunded: 'refundedBadge',
  expired: 'expiredBadge',
  pending: 'pending',
};

/** Delivered credentials; an empty list "[]" or blanks mean nothing was delivered yet. */
export function hasCredentials(kami: string | null | undefined): boolean {
  const text = (kami ?? '').trim();
  return text !== '' && text !== '[]';
}

/**
 * What the buyer is told about an order: credentials first, then delivery, then payment. An order
 * whose payment window has closed is never shown as awaiting payment: it can no longer be paid.
 */
export function orderDisplayState(order: DeliveryState): OrderDisplayState {
  if (hasCredentials(order.kami)) return 'completed';
  if (order.fulfill_status === 'processing') return 'processing';
  if (order.fulfill_status === 'failed') return 'failed';
  if (order.fulfill_status === 'refunded') return 'refunded';
  if (order.status === 1) return 'completed';
  if (order.status === 2) return 'expired';
  return 'pending';
}

const cents = (amount: number) => (Math.round(amount * 100) / 100).toFixed(2);

/** Dollars when the order was paid in dollars, else the yuan total of price × quantity. */
export function formatOrderTotal(order: Pick<OrderView, 'payment_usd' | 'price' | 'num'>): string {
  const usd = order.payment_usd ?? 0;
  if (usd > 0) return `$${cents(usd)}`;
  return `¥${cents(order.price * order.num)}`;
}

/** The order time in the shop's time zone, laid out for the reader's language. */
export function formatOrderTime(value: TimeValue, locale: string): string {
  const date = new Date(value);
  if (Number.isNaN(date.getTime())) return String(value);
  return new Intl.DateTimeFormat(locale, {
    year: 'numeric',
    month: '2-digit',
    day: '2-digit',
    hour: '2-digit',
    minute: '2-digit',
    second: '2-digit',
    hourCycle: 'h23',
    timeZone: 'Asia/Shanghai',
  }).format(date);
}

export function fromOrderRecord(record: OrderRecord, product: StandardProductSummary): OrderView {
  return { ...record, product };
}

export function fromMyOrderItem(item: MyOrderItem): OrderView {
  return {
    order_id: item.order_id,
    product_id: item.product_id,
    num: item.num,
    email: item.email,
    price: item.price,
    payment_usd: item.paymentUsd,
    status: item.status,
    kami: item.kami,
    fulfill_status: item.fulfill_status,
    payment: item.payment,
    created_at: item.createdAt,
    product: item.product,
  };
}
