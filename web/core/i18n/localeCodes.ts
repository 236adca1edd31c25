import { readStorage } from '../storage';

// The language codes and the stored choice, apart from the message tables so that the boot
// document's script can read the choice without pulling in anything else.

export const LOCALES = ['zh', 'en', 'ja', 'ko'] as const;
export type Locale = (typeof LOCALES)[number];

export const DEFAULT_LOCALE: Locale = 'zh';
export const LOCALE_STORAGE_KEY = 'lumora:locale';

export function isLocale(value: unknown): value is Locale {
  return typeof value === 'string' && (LOCALES as readonly string[]).includes(value);
}

/** The stored choice, or Chinese; the browser's own language is deliberately not consulted. */
export function readStoredLocale(): Locale {
  const stored = readStorage(LOCALE_STORAGE_KEY);
  return isLocale(stored) ? stored : DEFAULT_LOCALE;
}
