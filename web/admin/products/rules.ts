// Pure rules of the products panel: prices from supplier costs, the platform guess for a new
// binding, and the order sent after a drag.

import type { AdminLanguage } from '../i18n/AdminMessages';

/** Yuan per US dollar when the list does not say. */
export const DEFAULT_LIST_RATE = 6.7;
/** Yuan per US dollar when the shop-product list does not say. */
export const DEFAULT_SHOP_RATE = 7.2;

/** Platforms that group unrelated goods: a binding must name one of their subcategories. */
export const UMBRELLA_PLATFORMS: readonly string[] = ['games', 'other-accounts', 'other-emails'];

export function isUmbrellaPlatform(code: string): boolean {
  return UMBRELLA_PLATFORMS.includes(code);
}

export interface PriceInput {
  /** Supplier cost in US dollars; absent when the supplier gives none. */
  cost?: number | null;
  /** The supplier's own selling price in US dollars, used without a cost. */
  sellPrice: number;
  markupRatio: number;
  originRatio: number;
}

export interface ShopPrice {
  /** US dollars. */
  sell: number;
  /** US dollars; the struck-through price. */
  list: number;
}

/**
 * A shop product's price from its supplier cost. Very cheap goods get one dollar added so that a
 * sale still covers the payment fees; the list price carries the same addition so the discount
 * shown stays honest.
 */
export function shopPrice({ cost, sellPrice, markupRatio, originRatio }: PriceInput): ShopPrice {
  if (cost === null || cost === undefined) {
    return { sell: sellPrice, list: sellPrice * originRatio };
  }
  const raw = cost * markupRatio;
  const bump = raw < 1 ? 1 : 0;
  return { sell: raw + bump, list: cost * originRatio + bump };
}

/** Chinese shows yuan at the list's rate; every other language shows dollars. */
export function displayPrice(dollars: number, language: AdminLanguage, rate: number): string {
  return language === 'zh' ? `¥${(dollars * rate).toFixed(2)}` : `$${dollars.toFixed(2)}`;
}

// Tested top to bottom and left to right: the first keyword a title contains decides. "vk" sits
// above "discord" on purpose, so a title naming both is a VK product.
const PLATFORM_KEYWORDS: ReadonlyArray<readonly [string, readonly string[]]> = [
  ['instagram', ['instagram']],
  ['telegram', ['telegram', '电报']],
  ['twitter', ['twitter', '推特']],
  ['tiktok', ['tiktok', '抖音']],
  ['facebook', ['facebook', '脸书']],
  ['linkedin', ['linkedin', '领英']],
  ['reddit', ['reddit']],
  ['gmail', ['gmail']],
  ['odnoklassniki', ['odnoklassniki', 'ok.ru']],
  ['vk', ['vk']],
  ['discord', ['discord']],
  ['youtube', ['youtube']],
  ['games', ['steam', 'roblox', 'playstation', 'genshin', '原神', 'pubg', '游戏']],
  [
    'other-emails',
    [
      'outlook',
      'hotmail',
      'yahoo',
      '雅虎',
      'protonmail',
      'yandex',
      'rambler',
      'mail.ru',
      'mail.com',
      '邮箱',
    ],
  ],
  ['other-accounts', ['snapchat', 'twitch', 'pinterest', 'quora', 'yelp', 'chatgpt', 'openai']],
];

/** The platform a product title most likely belongs to, or null. */
export function guessPlatform(title: string): string | null {
  const lower = title.toLowerCase();
  for (const [platform, keywords] of PLATFORM_KEYWORDS) {
    if (keywords.some((keyword) => lower.includes(keyword))) return platform;
  }
  return null;
}

/** The shop product number of a list id ("d-12" → 12), or null for supplier-listed rows. */
export function shopProductNumber(id: string): number | null {
  if (!id.startsWith('d-')) return null;
  const text = id.slice(2);
  return /^\d+$/.test(text) ? Number(text) : null;
}

/** The order the service stores: only shop products take part, in their new screen order. */
export function reorderPayload(ids: readonly string[]): number[] {
  return ids.map(shopProductNumber).filter((n): n is number => n !== null);
}

/** Rows in a pending screen order; rows the order does not name keep their place at the end. */
export function applyScreenOrder<T extends { id: string }>(
  rows: readonly T[],
  order: readonly string[] | null,
): T[] {
  if (!order) return [...rows];
  const rank = new Map(order.map((id, index) => [id, index]));
  const named = rows.filter((row) => rank.has(row.id));
  named.sort((a, b) => rank.get(a.id)! - rank.get(b.id)!);
  return [...named, ...rows.filter((row) => !rank.has(row.id))];
}

/** A ratio field may save when its value changed and passes its lower bound. */
export function ratioToSave(
  typed: string,
  current: number,
  kind: 'sell' | 'origin',
): number | null {
  const value = Number(typed);
  if (typed.trim() === '' || !Number.isFinite(value)) return null;
  if (kind === 'sell' ? value <= 0 : value < 1) return null;
  return value === current ? null : value;
}
