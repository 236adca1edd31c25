import { readStorage, writeStorage } from '../../core/storage';
import type { StandardProduct } from '../../core/rpc/contract/products';

/** The answer of `products.byId` as it is kept between visits. */
export interface StandardProductAnswer {
  item?: StandardProduct | null;
}

export const PRODUCT_CACHE_PREFIX = 'lumora:products:detail:';

export function productCacheKey(id: number): string {
  return `${PRODUCT_CACHE_PREFIX}${id}`;
}

function looksLikeAnswer(value: unknown): value is StandardProductAnswer {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return false;
  const item = (value as { item?: unknown }).item;
  if (item === undefined || item === null) return true;
  return typeof item === 'object' && typeof (item as { title?: unknown }).title === 'string';
}

/** The last answer seen for a product, or null when there is none or it cannot be read. */
export function readCachedProduct(id: number): StandardProductAnswer | null {
  const text = readStorage(productCacheKey(id));
  if (!text) return null;
  try {
    const value: unknown = JSON.parse(text);
    return looksLikeAnswer(value) ? value : null;
  } catch {
    return null;
  }
}

export function writeCachedProduct(id: number, answer: StandardProductAnswer): void {
  writeStorage(productCacheKey(id), JSON.stringify(answer));
}
