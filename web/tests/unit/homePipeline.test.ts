import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import type { CatalogueItem } from '../../core/rpc/contract/unifiedProducts';
import {
  NO_FILTERS,
  clampPage,
  compareCatalogueItems,
  filterCatalogue,
  pageCount,
  pageOf,
  platformOptions,
  prepareCatalogue,
  type CatalogueFilters,
} from '../../shop/home/pipeline';
import { catalogueItem, SMALL_CATALOGUE } from './homeFixtures';

const ids = (items: readonly CatalogueItem[]) => items.map((item) => item.id);
const run = (filters: Partial<CatalogueFilters>) =>
  ids(filterCatalogue(prepareCatalogue(SMALL_CATALOGUE), { ...NO_FILTERS, ...filters }));

describe('catalogue filtering and ordering', () => {
  it.each<[string, Partial<CatalogueFilters>, string[]]>([
    [
      'nothing chosen: in stock first, keys in string order',
      {},
      ['a-10', 'a-9', 'd-9', 'd-10', 'd-2'],
    ],
    ['a platform', { platform: 'telegram' }, ['d-9', 'd-2']],
    ['a platform and its type', { platform: 'telegram', subcategory: 'Aged' }, ['d-9']],
    ['in stock only', { stock: 'in_stock' }, ['a-10', 'a-9', 'd-9']],
    ['sold out only, stock below zero included', { stock: 'out_of_stock' }, ['d-10', 'd-2']],
    ['search of blanks filters nothing', { search: '   ' }, ['a-10', 'a-9', 'd-9', 'd-10', 'd-2']],
    ['upper-case search finds the Chinese title', { search: 'TELEGRAM' }, ['d-9', 'd-2']],
    ['search finds the English title alone', { search: 'Aged' }, ['d-9']],
    ['search in Chinese', { search: '推特' }, ['d-10']],
    ['search is trimmed', { search: '  plus ' }, ['a-9']],
    ['the key is not searched', { search: 'd-9' }, []],
    ['the platform code is not searched', { search: 'other-accounts' }, []],
    ['filters combine', { platform: 'telegram', stock: 'in_stock', search: 'telegram' }, ['d-9']],
    ['an unknown platform leaves nothing', { platform: 'vk' }, []],
  ])('%s', (_name, filters, expected) => {
    expect(run(filters)).toEqual(expected);
  });

  it('leaves the service order of the snapshot untouched', () => {
    const before = ids(SMALL_CATALOGUE);
    prepareCatalogue(SMALL_CATALOGUE);
    expect(ids(SMALL_CATALOGUE)).toEqual(before);
  });

  it('gives the same list as filtering first and sorting what is left', () => {
    const item = fc
      .record({
        n: fc.integer({ min: 0, max: 120 }),
        partner: fc.boolean(),
        stock: fc.integer({ min: -2, max: 3 }),
        category: fc.constantFrom('telegram', 'twitter', undefined),
        subcategory: fc.constantFrom('Aged', 'Fresh', undefined),
        title: fc.constantFrom('Telegram 号', 'tiktok', '推特 X', 'Mail'),
        titleEn: fc.constantFrom('TikTok pro', 'Aged mail', undefined),
      })
      .map((r) =>
        catalogueItem({
          id: `${r.partner ? 'a' : 'd'}-${r.n}`,
          totalStock: r.stock,
          category: r.category,
          subcategory: r.subcategory,
          title: r.title,
          titleEn: r.titleEn,
        }),
      );
    const filters = fc.record({
      platform: fc.constantFrom('all', 'telegram', 'twitter'),
      subcategory: fc.constantFrom('all', 'Aged'),
      stock: fc.constantFrom('all' as const, 'in_stock' as const, 'out_of_stock' as const),
      search: fc.constantFrom('', ' ', 'TIK', 'aged', '推特', 'x'),
    });
    fc.assert(
      fc.property(fc.array(item, { maxLength: 30 }), filters, (items, f) => {
        const needle = f.search.trim().toLowerCase();
        const expected = items
          .filter((i) => f.platform === 'all' || i.category === f.platform)
          .filter((i) => f.subcategory === 'all' || i.subcategory === f.subcategory)
          .filter((i) => f.stock !== 'in_stock' || i.totalStock > 0)
          .filter((i) => f.stock !== 'out_of_stock' || i.totalStock <= 0)
          .filter(
            (i) =>
              !needle ||
              i.title.toLowerCase().includes(needle) ||
              (i.titleEn ?? '').toLowerCase().includes(needle),
          )
          .sort(compareCatalogueItems);
        expect(ids(filterCatalogue(prepareCatalogue(items), f))).toEqual(ids(expected));
      }),
    );
  });
});

describe('paging arithmetic', () => {
  it.each<[number, number, number]>([
    [0, 10, 1],
    [10, 10, 1],
    [21, 10, 3],
    [500, 0, 1],
  ])('%i items at %i a page → %i pages', (count, size, pages) => {
    expect(pageCount(count, size)).toBe(pages);
  });

  it.each<[number, number, number]>([
    [0, 3, 0],
    [2, 3, 2],
    [5, 2, 1],
    [4, 1, 0],
  ])('page %i of %i pages shows page %i', (page, pages, shown) => {
    expect(clampPage(page, pages)).toBe(shown);
  });

  it('slices one page, or everything without paging', () => {
    const list = [1, 2, 3, 4, 5, 6, 7];
    expect(pageOf(list, 1, 3)).toEqual([4, 5, 6]);
    expect(pageOf(list, 2, 3)).toEqual([7]);
    expect(pageOf(list, 0, 0)).toBe(list);
  });
});

describe('platform options', () => {
  const publicCategories = [
    { code: 'telegram', icon: 'telegram', labelZh: '电报', labelEn: 'Telegram' },
    {
      code: 'twitter',
      icon: 'twitter',
      labelZh: '推特',
      labelEn: 'Twitter',
      labelJa: 'ツイッター',
    },
  ];
  const groups = [
    {
      platform: 'telegram',
      subcategories: [
        { subcategory: 'Fresh', labelZh: '新号', labelEn: 'Fresh' },
        { subcategory: 'Aged', labelZh: '老号', labelEn: 'Aged' },
      ],
    },
  ];
  const items = [...SMALL_CATALOGUE, catalogueItem({ id: 'd-50', category: '' })];

  it('lists every platform of the catalogue, named and in descending label order', () => {
    const options = platformOptions(items, publicCategories, groups, 'en');
    expect(options.map((o) => o.label)).toEqual(['Twitter', 'Telegram', 'other-accounts', 'gmail']);
    expect(options.find((o) => o.code === 'telegram')?.subcategories).toEqual([
      { value: 'Aged', label: 'Aged' },
      { value: 'Fresh', label: 'Fresh' },
    ]);
    expect(options.find((o) => o.code === 'twitter')?.subcategories).toEqual([]);
  });

  it.each<[string, string, string]>([
    ['ja', 'twitter', 'ツイッター'],
    ['ja', 'telegram', 'Telegram'],
    ['zh', 'telegram', '电报'],
  ])('in %s names %s "%s"', (locale, code, label) => {
    const options = platformOptions(items, publicCategories, groups, locale);
    expect(options.find((o) => o.code === code)?.label).toBe(label);
  });

  it('falls back to the raw codes without public categories or groups', () => {
    const options = platformOptions(items, undefined, undefined, 'en');
    expect(options.map((o) => o.code)).toEqual(['twitter', 'telegram', 'other-accounts', 'gmail']);
    expect(options.every((o) => o.label === o.code && o.subcategories.length === 0)).toBe(true);
  });
});
