import { describe, expect, it } from 'vitest';
import type { PricingMode } from '../../core/rpc/contract/categories';
import {
  costRange,
  displayName,
  dragId,
  highConfidence,
  isSoldOut,
  nextPricingMode,
  pageCount,
  parseManualCost,
  parseSortOrder,
} from '../../admin/catalogue/variants/rules';
import { member, variant } from './adminVariantsHarness';

describe('display name', () => {
  const titled = member(1, { title: 'Gmail aged', titleZh: '谷歌老号' });
  it.each([
    [
      'own labels win',
      { labelZh: ' 自定义 ', labelEn: 'Custom', members: [titled] },
      '自定义',
      'Custom',
    ],
    [
      'blank labels fall back to the primary titles',
      { labelZh: '  ', labelEn: '', members: [titled] },
      '谷歌老号',
      'Gmail aged',
    ],
    [
      'each language falls back to the other title',
      { members: [member(1, { title: '', titleZh: '只有中文' })] },
      '只有中文',
      '只有中文',
    ],
    [
      'English title stands in for Chinese',
      { members: [member(1, { title: 'Only English', titleZh: null })] },
      'Only English',
      'Only English',
    ],
    [
      'only the primary member counts',
      { members: [member(1, { title: ' ' }), member(2, { title: 'Second' })] },
      'lv#9',
      'lv#9',
    ],
    ['no members at all', { members: [] }, 'lv#9', 'lv#9'],
  ] as const)('%s', (_case, over, zh, en) => {
    const v = variant(9, { ...over, members: [...over.members] });
    expect(displayName(v, 'zh')).toBe(zh);
    expect(displayName(v, 'en')).toBe(en);
  });
});

describe('sold out', () => {
  it.each([
    ['stock and a deliverable member', 3, 0, [member(1)], false],
    ['direct stock alone is enough', 0, 5, [member(1)], false],
    ['no stock', 0, 0, [member(1)], true],
    ['negative stock', -2, 1, [member(1)], true],
    [
      'every member disabled, stock or not',
      9,
      9,
      [member(1, { enabled: false }), member(2, { enabled: false })],
      true,
    ],
    [
      'every member sold out or disabled',
      4,
      0,
      [member(1, { soldOut: true }), member(2, { enabled: false })],
      true,
    ],
    ['one member still deliverable', 4, 0, [member(1, { soldOut: true }), member(2)], false],
    ['no members: only the stock counts', 4, 0, [], false],
  ] as const)('%s', (_case, stockPool, stockDirect, members, soldOut) => {
    expect(isSoldOut(variant(1, { stockPool, stockDirect, members: [...members] }))).toBe(soldOut);
  });
});

describe('cost range after the stock line', () => {
  it.each([
    [null, null, ''],
    [null, 3, ''],
    [1.5, null, ' · $1.5'],
    [2, 2, ' · $2'],
    [1.5, 3, ' · $1.5 ~ $3'],
  ] as const)('min %s max %s → %j', (minCost, maxCost, text) => {
    expect(costRange(variant(1, { minCost, maxCost }))).toBe(text);
  });
});

describe('pages and parsing', () => {
  it.each([
    [0, 20, 1],
    [20, 20, 1],
    [21, 20, 2],
    [301, 300, 2],
  ])('%i items by %i → %i pages', (total, size, pages) => {
    expect(pageCount(total, size)).toBe(pages);
  });

  it.each([
    ['12.9', 12],
    ['-3.7', -3],
    ['abc', 0],
    ['', 0],
  ])('sort order %j → %i', (text, value) => expect(parseSortOrder(text)).toBe(value));

  it.each([
    ['', undefined],
    ['  ', undefined],
    ['4.25', 4.25],
    ['-1', 0],
    ['x', 0],
  ])('manual cost %j → %s', (text, value) => expect(parseManualCost(text)).toBe(value));

  it('cycles the pricing modes back to the start', () => {
    const seen: PricingMode[] = ['max'];
    for (let i = 0; i < 4; i += 1) seen.push(nextPricingMode(seen.at(-1)!));
    expect(seen).toEqual(['max', 'min', 'median', 'manual', 'max']);
  });

  it('drags by the primary member, or by the variant without one', () => {
    expect(dragId(variant(4, { members: [member(41), member(42)] }))).toBe(41);
    expect(dragId(variant(4, { members: [] }))).toBe(4);
  });

  it('counts 0.8 as high confidence and 0.79 as not', () => {
    const group = (confidence: number) => ({
      groupingKey: `k${confidence}`,
      confidence,
      members: [],
    });
    expect(highConfidence([group(0.79), group(0.8), group(1)]).map((g) => g.confidence)).toEqual([
      0.8, 1,
    ]);
  });
});
