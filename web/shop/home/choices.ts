import type { StockFilter } from './pipeline';

/** Texts the screen writes itself, in Chinese for Chinese and in English for everyone else. */
export function zhOrEn(locale: string, zh: string, en: string): string {
  return locale === 'zh' ? zh : en;
}

export interface PlatformChoice {
  platform: string;
  subcategory: string;
}

export const ALL_PLATFORMS: PlatformChoice = { platform: 'all', subcategory: 'all' };

/** Choosing the entry that is already active clears the category filter altogether. */
export function choosePlatform(current: PlatformChoice, next: PlatformChoice): PlatformChoice {
  return current.platform === next.platform && current.subcategory === next.subcategory
    ? ALL_PLATFORMS
    : next;
}

/** Choosing the active stock option again goes back to showing everything. */
export function chooseStock(current: StockFilter, next: StockFilter): StockFilter {
  return current === next ? 'all' : next;
}
