import type { MessageTable } from './types';
import { isLocale as isLocaleCode, type Locale } from './localeCodes';

export {
  DEFAULT_LOCALE,
  LOCALES,
  LOCALE_STORAGE_KEY,
  isLocale,
  readStoredLocale,
  type Locale,
} from './localeCodes';

const BRAND: Record<Locale, string> = {
  zh: '万特利',
  en: 'Vantry',
  ja: 'ヴァントリー',
  ko: '반트리',
};

/** Each language's own name, as the language menu lists it. */
export const NATIVE_NAMES: Record<Locale, string> = {
  zh: '中文',
  en: 'English',
  ja: '日本語',
  ko: '한국어',
};

export function brandName(locale: string): string {
  return isLocaleCode(locale) ? BRAND[locale] : BRAND.zh;
}

// One dynamic import per language so that each table is its own chunk, fetched on first use.
export const TABLE_LOADERS: Record<Locale, () => Promise<{ default: MessageTable }>> = {
  zh: () => import('../../locales/zh'),
  en: () => import('../../locales/en'),
  ja: () => import('../../locales/ja'),
  ko: () => import('../../locales/ko'),
};
