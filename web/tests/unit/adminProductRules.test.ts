import { describe, expect, it, vi } from 'vitest';
import {
  applyScreenOrder,
  displayPrice,
  guessPlatform,
  ratioToSave,
  reorderPayload,
  shopPrice,
} from '../../admin/products/rules';
import {
  deriveContent,
  formatKeywords,
  initialTranslatedFrom,
  loadSegments,
  newSegmentId,
  removeSegment,
  translateAll,
  type Segment,
} from '../../admin/products/editor/segments';
import { firstProblem } from '../../admin/products/editor/useProductSave';
import { fieldsOf } from '../../admin/products/editor/fields';

describe('shop price from the supplier cost', () => {
  it.each([
    // cost, sell ratio, list ratio, sell, list
    [0.4, 2, 3, 1.8, 2.2],
    [0.6, 2, 3, 1.2, 1.8],
    [0.5, 2, 3, 1.0, 1.5],
    [0.49, 2, 1, 1.98, 1.49],
  ])('cost %s × %s / × %s → %s and %s', (cost, markupRatio, originRatio, sell, list) => {
    const price = shopPrice({ cost, sellPrice: 99, markupRatio, originRatio });
    expect(price.sell).toBeCloseTo(sell, 10);
    expect(price.list).toBeCloseTo(list, 10);
  });

  it('without a cost sells at the supplier price and lists at its multiple', () => {
    expect(shopPrice({ cost: null, sellPrice: 0.5, markupRatio: 2, originRatio: 3 })).toEqual({
      sell: 0.5,
      list: 1.5,
    });
  });

  it.each([
    ['zh', 1.8, 7.2, '¥12.96'],
    ['en', 1.8, 7.2, '$1.80'],
    ['en', 1.2, 6.7, '$1.20'],
  ] as const)('shows %s prices as the console language wants', (language, dollars, rate, shown) => {
    expect(displayPrice(dollars, language, rate)).toBe(shown);
  });
});

describe('platform guess from a title', () => {
  it.each([
    ['VK аккаунты', 'vk'],
    ['Discord + VK bundle', 'vk'],
    ['Discord 老号', 'discord'],
    ['电报 老号', 'telegram'],
    ['Outlook 邮箱', 'other-emails'],
    ['原神 账号', 'games'],
    ['Instagram and Telegram', 'instagram'],
    ['普通商品', null],
  ])('%s → %s', (title, platform) => {
    expect(guessPlatform(title)).toBe(platform);
  });
});

describe('reordering', () => {
  it('sends only shop product numbers, in the new order', () => {
    expect(reorderPayload(['d-12', 'a-7', 'd-3', 'x-d-4', 'd-'])).toEqual([12, 3]);
  });

  it('shows rows in the pending order and keeps unnamed rows at the end', () => {
    const rows = ['d-1', 'a-2', 'd-3'].map((id) => ({ id }));
    expect(applyScreenOrder(rows, ['d-3', 'd-1']).map((r) => r.id)).toEqual(['d-3', 'd-1', 'a-2']);
    expect(applyScreenOrder(rows, null)).toEqual(rows);
  });
});

describe('ratio fields', () => {
  it.each([
    ['0', 2, 'sell', null],
    ['-1', 2, 'sell', null],
    ['', 2, 'sell', null],
    ['2', 2, 'sell', null],
    ['2.5', 2, 'sell', 2.5],
    ['0.5', 3, 'origin', null],
    ['1', 3, 'origin', 1],
  ] as const)('typed %s over %s (%s) saves %s', (typed, current, kind, saved) => {
    expect(ratioToSave(typed, current, kind)).toBe(saved);
  });
});

describe('segments', () => {
  const seg = (id: string, zh: string, en = ''): Segment => ({ id, zh, en });

  it('removing the only segment leaves one empty segment', () => {
    const left = removeSegment([seg('a', '说明', 'Notes')], 'a');
    expect(left).toHaveLength(1);
    expect(left[0]).toMatchObject({ zh: '', en: '' });
    expect(left[0]!.id).not.toBe('a');
  });

  it('joins only non-blank texts with a blank line', () => {
    const derived = deriveContent([
      seg('a', '一', 'One'),
      seg('b', '  ', ''),
      seg('c', '三', 'Three'),
    ]);
    expect(derived.content).toBe('一\n\n三');
    expect(derived.contentEn).toBe('One\n\nThree');
  });

  it('falls back to one segment holding the old description', () => {
    expect(loadSegments('not json', '旧描述', 'Old')).toMatchObject([{ zh: '旧描述', en: 'Old' }]);
    expect(loadSegments('[]', '', null)).toHaveLength(1);
  });

  it('makes an id without randomUUID', () => {
    vi.stubGlobal('crypto', {});
    expect(newSegmentId()).toMatch(/^s_[0-9a-z]+_[0-9a-z]+$/);
  });

  it('translates only changed segments unless forced, and learns nothing from a failure', async () => {
    const loaded = [seg('a', '旧', 'Old'), seg('b', '新', ''), seg('c', '', 'stale')];
    const from = initialTranslatedFrom(loaded);
    const edited = [{ ...loaded[0]!, zh: '改' }, loaded[1]!, loaded[2]!];
    const translate = vi.fn(async (zh: string) => `EN(${zh})`);
    const progress: Array<[number, number]> = [];
    const result = await translateAll(edited, from, {
      translate,
      onProgress: (done, total) => progress.push([done, total]),
    });
    expect(translate.mock.calls.map(([zh]) => zh)).toEqual(['改', '新']);
    expect(result.segments.map((s) => s.en)).toEqual(['EN(改)', 'EN(新)', '']);
    expect(result.translated).toBe(2);
    expect(progress.at(-1)).toEqual([2, 2]);

    translate.mockClear();
    expect((await translateAll(result.segments, from, { translate })).translated).toBe(0);
    await translateAll(result.segments, from, { translate, force: true });
    expect(translate).toHaveBeenCalledTimes(2);

    const failing = vi.fn(async (zh: string) => {
      if (zh === '再') throw new Error('down');
      return `EN(${zh})`;
    });
    const again = [
      { ...result.segments[0]!, zh: '再改' },
      { ...result.segments[1]!, zh: '再' },
    ];
    await expect(translateAll(again, from, { translate: failing })).rejects.toThrow('down');
    // The first segment's success must not mark it translated: its English was never kept.
    expect(from.get('a')).toBe('改');
  });

  it('re-writes keywords with two-space indentation, or refuses non-JSON', () => {
    expect(formatKeywords('["a","b"]')).toBe('[\n  "a",\n  "b"\n]');
    expect(formatKeywords('[a')).toBeNull();
  });
});

describe('save checks, in order', () => {
  const good = { ...fieldsOf(null), title: '商品', price: '1', origin_price: '2', image: 'x.png' };
  it.each([
    [{ ...good }, '内容', true, 'toastNeedSelect'],
    [{ ...good, title: ' ' }, '', false, 'validateTitle'],
    [{ ...good, price: '0' }, '内容', false, 'validatePrice'],
    [{ ...good, price: 'abc' }, '内容', false, 'validatePrice'],
    [{ ...good, origin_price: '0.00' }, '内容', false, 'validateOriginPrice'],
    [{ ...good, image: '' }, '内容', false, 'validateImage'],
    [{ ...good }, '  ', false, 'validateContent'],
    [{ ...good, keywords: '[' }, '内容', false, 'validateKeywordsJson'],
    [{ ...good }, '内容', false, null],
  ])('%o with %j → %s', (fields, content, needsProduct, problem) => {
    expect(firstProblem(fields, content, needsProduct)).toBe(problem);
  });
});
