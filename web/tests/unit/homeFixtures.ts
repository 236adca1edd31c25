import type { CatalogueItem } from '../../core/rpc/contract/unifiedProducts';

/** A catalogue item with neutral defaults; a test names only what it is about. */
export function catalogueItem(fields: Partial<CatalogueItem> & { id: string }): CatalogueItem {
  return {
    title: `商品 ${fields.id}`,
    source: 'shop',
    totalStock: 1,
    minPrice: 1,
    rating: 0,
    rejectRate: 0,
    ...fields,
  };
}

// Keys chosen so that locale string order and numeric order disagree ("a-10" before "a-9",
// "d-10" before "d-2"), with one sold-out item below zero.
export const SMALL_CATALOGUE: CatalogueItem[] = [
  catalogueItem({
    id: 'd-9',
    title: 'Telegram 老号',
    titleEn: 'Telegram aged',
    category: 'telegram',
    subcategory: 'Aged',
    totalStock: 5,
    minPrice: 2,
  }),
  catalogueItem({
    id: 'd-10',
    title: '推特账号',
    titleEn: 'Twitter account',
    category: 'twitter',
    totalStock: 0,
    minPrice: 1.5,
  }),
  catalogueItem({
    id: 'a-10',
    title: 'Gmail 邮箱',
    category: 'gmail',
    source: 'accs',
    totalStock: 3,
    minPrice: 0.8,
    maxPrice: 1.2,
    rating: 4.56,
    rejectRate: 2.25,
  }),
  catalogueItem({
    id: 'a-9',
    title: 'ChatGPT Plus 会员',
    titleEn: 'ChatGPT Plus',
    category: 'other-accounts',
    subcategory: 'AI accounts',
    totalStock: 2,
    minPrice: 20,
    maxPrice: 20,
  }),
  catalogueItem({
    id: 'd-2',
    title: 'Telegram 新号',
    titleEn: 'Telegram fresh',
    category: 'telegram',
    subcategory: 'Fresh',
    totalStock: -1,
    minPrice: 1,
  }),
];
