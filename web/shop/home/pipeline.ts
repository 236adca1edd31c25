// The catalogue screen's filtering, searching, ordering and paging. The whole catalogue is on the
// page, and every keystroke in the search field runs this again, so the work that does not depend
// on the filters (ordering, lower-casing titles) is done once per catalogue.

import type { CategoryGroup, CatalogueItem } from '../../core/rpc/contract/unifiedProducts';
import type { PublicCategory } from '../../core/rpc/contract/categories';
import { pickLocalized } from '../common/localize';

export type StockFilter = 'all' | 'in_stock' | 'out_of_stock';

export interface CatalogueFilters {
  /** "all" or a platform code. */
  platform: string;
  /** "all" or a subcategory of the platform. */
  subcategory: string;
  stock: StockFilter;
  search: string;
}

export const NO_FILTERS: CatalogueFilters = {
  platform: 'all',
  subcategory: 'all',
  stock: 'all',
  search: '',
};

/** A catalogue ready for filtering: in display order, with its titles lower-cased. */
export interface PreparedCatalogue {
  items: readonly CatalogueItem[];
  titles: readonly string[];
  titlesEn: readonly string[];
}

const collator = new Intl.Collator();

/**
 * Display order: everything in stock first, then by product key in locale string order — not by
 * number, so "a-10" comes before "a-9" and every partner key before the shop's own "d-" keys.
 */
export function compareCatalogueItems(a: CatalogueItem, b: CatalogueItem): number {
  const soldOutA = a.totalStock > 0 ? 0 : 1;
  const soldOutB = b.totalStock > 0 ? 0 : 1;
  return soldOutA - soldOutB || collator.compare(a.id, b.id);
}

export function prepareCatalogue(items: readonly CatalogueItem[]): PreparedCatalogue {
  // The order does not depend on any filter, and filtering keeps it, so sorting once up front
  // gives the same list as sorting what is left after every keystroke.
  const sorted = [...items].sort(compareCatalogueItems);
  return {
    items: sorted,
    titles: sorted.map((item) => (item.title ?? '').toLowerCase()),
    titlesEn: sorted.map((item) => (item.titleEn ?? '').toLowerCase()),
  };
}

/** The search text as matched: trimmed and lower-cased; empty means no search. */
export function searchNeedle(search: string): string {
  return search.trim().toLowerCase();
}

/**
 * The items the filters leave, in display order: platform, then subcategory, then stock, then the
 * search text against the Chinese and English titles (nothing else is searched).
 */
export function filterCatalogue(
  catalogue: PreparedCatalogue,
  filters: CatalogueFilters,
): CatalogueItem[] {
  const { items, titles, titlesEn } = catalogue;
  const platform = filters.platform === 'all' ? null : filters.platform;
  const subcategory = filters.subcategory === 'all' ? null : filters.subcategory;
  const stock = filters.stock;
  const needle = searchNeedle(filters.search);
  const out: CatalogueItem[] = [];
  for (let i = 0; i < items.length; i++) {
    const item = items[i];
    if (platform !== null && item.category !== platform) continue;
    if (subcategory !== null && item.subcategory !== subcategory) continue;
    if (stock === 'in_stock' && !(item.totalStock > 0)) continue;
    if (stock === 'out_of_stock' && item.totalStock > 0) continue;
    if (needle && !titles[i].includes(needle) && !titlesEn[i].includes(needle)) continue;
    out.push(item);
  }
  return out;
}

/* ---- Paging ---- */

/** Number of pages for `count` items; a page size of 0 means one page holding everything. */
export function pageCount(count: number, pageSize: number): number {
  if (pageSize <= 0) return 1;
  return Math.max(1, Math.ceil(count / pageSize));
}

/** The page to show: the chosen one, or the last one when the chosen one no longer exists. */
export function clampPage(page: number, pages: number): number {
  return Math.min(Math.max(0, page), pages - 1);
}

export function pageOf<T>(items: readonly T[], page: number, pageSize: number): readonly T[] {
  if (pageSize <= 0) return items;
  const start = page * pageSize;
  return items.slice(start, start + pageSize);
}

/* ---- Platform options ---- */

export interface SubcategoryOption {
  value: string;
  label: string;
}

export interface PlatformOption {
  code: string;
  label: string;
  subcategories: SubcategoryOption[];
}

/**
 * The platforms of the whole catalogue (not only of what is shown), named from the public
 * categories (the raw code when none matches) and listed in descending label order; each with the
 * types its category group lists, ascending by label.
 */
export function platformOptions(
  items: readonly CatalogueItem[],
  publicCategories: readonly PublicCategory[] | undefined,
  groups: readonly CategoryGroup[] | undefined,
  locale: string,
): PlatformOption[] {
  const codes = new Set<string>();
  for (const item of items) if (item.category) codes.add(item.category);
  const byCode = new Map((publicCategories ?? []).map((category) => [category.code, category]));
  const groupOf = new Map((groups ?? []).map((group) => [group.platform, group]));

  const options = [...codes].map((code): PlatformOption => {
    const category = byCode.get(code);
    const label = category
      ? pickLocalized(
          locale,
          category.labelZh,
          category.labelEn,
          category.labelJa,
          category.labelKo,
        ) || code
      : code;
    const subcategories = (groupOf.get(code)?.subcategories ?? [])
      .map((sub) => ({
        value: sub.subcategory,
        label:
          pickLocalized(locale, sub.labelZh, sub.labelEn, sub.labelJa, sub.labelKo) ||
          sub.subcategory,
      }))
      .sort((a, b) => a.label.localeCompare(b.label));
    return { code, label, subcategories };
  });
  return options.sort((a, b) => a.label.localeCompare(b.label)).reverse();
}
