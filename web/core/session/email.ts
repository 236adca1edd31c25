import { writeStorage } from '../storage';

// The order forms' e-mail check: name, @, domain, a dot and a 2–4 letter ending, nothing else.
const EMAIL_PATTERN = /^[a-z0-9._%+-]+@[a-z0-9.-]+\.[a-z]{2,4}$/i;

export const BUYER_EMAIL_KEY = 'lumora:user:email';

export function isValidEmail(text: string): boolean {
  return EMAIL_PATTERN.test(text);
}

/** Keeps the last valid address a buyer typed, so the chat and the next order can offer it. */
export function rememberBuyerEmail(email: string): void {
  if (email && isValidEmail(email)) writeStorage(BUYER_EMAIL_KEY, email);
}
