import { readStorage, removeStorage, writeStorage } from '../storage';

export const CUSTOMER_TOKEN_KEY = 'lumora:customer:token';
/** Announces that this page changed the stored token; other windows hear the storage event. */
export const CUSTOMER_CHANGED_EVENT = 'lumora:customer:changed';

export function readCustomerToken(): string {
  return readStorage(CUSTOMER_TOKEN_KEY) ?? '';
}

/** Stores a token (or forgets it when empty), then tells every screen of this page. */
export function writeCustomerToken(token: string): void {
  if (token) writeStorage(CUSTOMER_TOKEN_KEY, token);
  else removeStorage(CUSTOMER_TOKEN_KEY);
  window.dispatchEvent(new Event(CUSTOMER_CHANGED_EVENT));
}
