import { isValidEmail } from '../../core/session';

// The typed text goes into the query percent-encoded, so a "+" in an address arrives as a "+".
export function emailLookupHref(text: string): string | null {
  return text && isValidEmail(text) ? `/orders/detail?email=${encodeURIComponent(text)}` : null;
}

/** Order numbers have no fixed format here; only blanks around a pasted number are dropped. */
export function orderLookupHref(text: string): string | null {
  const number = text.trim();
  return number ? `/orders/detail?order_id=${encodeURIComponent(number)}` : null;
}
