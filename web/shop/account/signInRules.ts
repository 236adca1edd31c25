import type { Locale } from '../../core/i18n/locales';
import type { ShopLocale } from '../../core/rpc/contract/common';

export const CODE_LENGTH = 6;
/** Codes are six digits, but the service also accepts the shorter ones it once sent. */
export const CODE_MIN_DIGITS = 4;
export const PASSWORD_MIN_LENGTH = 8;
/** Seconds before another code may be asked for. */
export const RESEND_SECONDS = 60;

// Name, @, domain, a dot and an ending, none of them blank or holding another @. Looser than
// the order forms on purpose: a sign-in the service refuses costs one toast, not an order.
const SIGN_IN_EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export function isSignInEmail(text: string): boolean {
  return SIGN_IN_EMAIL.test(text);
}

/** What the code field keeps of whatever was typed or pasted: the first six digits. */
export function keepCodeDigits(text: string): string {
  return text.replace(/\D/g, '').slice(0, CODE_LENGTH);
}

export function isCodeComplete(code: string): boolean {
  return code.length >= CODE_MIN_DIGITS;
}

export function isPasswordLongEnough(password: string): boolean {
  return password.length >= PASSWORD_MIN_LENGTH;
}

/** The mail service writes Chinese for every language it has no texts for. */
export function mailLocale(locale: Locale | string): ShopLocale {
  return locale === 'en' || locale === 'ja' || locale === 'ko' ? locale : 'zh';
}
