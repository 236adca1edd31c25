import { PATHS } from './paths';

// Addresses only later screens build. They live apart from the table, which the first screen's
// script carries, so that they load with those screens.

/** The page of one category. */
export function categoryPath(slug: string): string {
  return `${PATHS.categorySection}/${encodeURIComponent(slug)}`;
}

/** The short product address. */
export function shortProductPath(id: string): string {
  return `${PATHS.productShortSection}/${encodeURIComponent(id)}`;
}

export interface OrderDetailQuery {
  orderId?: string;
  email?: string;
}

/**
 * The order page for a number or an e-mail address (or both). Each value goes into the query
 * percent-encoded, so a "+" in an address arrives as a "+" rather than a blank.
 */
export function orderDetailPath({ orderId, email }: OrderDetailQuery): string {
  const query: string[] = [];
  if (orderId !== undefined) query.push(`order_id=${encodeURIComponent(orderId)}`);
  if (email !== undefined) query.push(`email=${encodeURIComponent(email)}`);
  return query.length ? `${PATHS.orderDetail}?${query.join('&')}` : PATHS.orderDetail;
}
