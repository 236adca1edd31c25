import { orderDetailPath } from '../../core/nav/pathBuilders';
import { isValidEmail } from '../../core/session';

/** The order page for a typed e-mail address, once it looks like one. */
export function emailLookupHref(text: string): string | null {
  return text && isValidEmail(text) ? orderDetailPath({ email: text }) : null;
}

/** Order numbers have no fixed format here; only blanks around a pasted number are dropped. */
export function orderLookupHref(text: string): string | null {
  const number = text.trim();
  return number ? orderDetailPath({ orderId: number }) : null;
}
