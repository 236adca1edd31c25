import type { PublicCategory } from '../../core/rpc/contract/categories';
import type { CatalogueItem } from '../../core/rpc/contract/unifiedProducts';
import type { MessageValue } from '../../core/i18n/types';
import { compareCatalogueItems } from '../home/pipeline';

/** How long the category list is taken as current (the catalogue keeps the usual 30 s). */
export const CATEGORIES_FRESH_MS = 60_000;

export interface FaqEntry {
  q: string;
  a: string;
}

/** The category a page is about; none when the slug is not a public category code. */
export function findCategory(
  categories: readonly PublicCategory[] | undefined,
  slug: string,
): PublicCategory | null {
  return categories?.find((category) => category.code === slug) ?? null;
}

/** A category's products in the home grid's order: in stock first, then by key. */
export function categoryProducts(
  items: readonly CatalogueItem[] | undefined,
  slug: string,
): CatalogueItem[] {
  return (items ?? []).filter((item) => item.category === slug).sort(compareCatalogueItems);
}

export function countInStock(items: readonly CatalogueItem[]): number {
  return items.filter((item) => item.totalStock > 0).length;
}

/** The index shows Chinese names in Chinese and English names everywhere else. */
export function indexLabel(locale: string, category: PublicCategory): string {
  return locale === 'zh'
    ? category.labelZh || category.labelEn
    : category.labelEn || category.labelZh;
}

/**
 * The FAQ as the message table holds it. The table is data here, so anything that is not a list
 * of question-and-answer records is left out rather than shown half-formed.
 */
export function readFaq(raw: MessageValue | undefined): FaqEntry[] {
  if (!Array.isArray(raw)) return [];
  const entries: FaqEntry[] = [];
  for (const record of raw as unknown[]) {
    if (typeof record !== 'object' || record === null) continue;
    const { q, a } = record as { q?: unknown; a?: unknown };
    if (typeof q === 'string' && typeof a === 'string') entries.push({ q, a });
  }
  return entries;
}
