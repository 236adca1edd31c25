import { describe, expect, it } from 'vitest';
import { dropGroup, type PlanGroup } from '../../admin/catalogue/dialogs/PromoteDialog';
import {
  applyOrder,
  countAtLeastOne,
  countOrZero,
  directOpsToSend,
  linkSummary,
  overridePreview,
  parseOverrides,
  promoteSlug,
  validBuyaccsId,
  validPlatformCode,
} from '../../admin/catalogue/rules';

describe('promote code', () => {
  it.each([
    ['Aged', 'Old accounts', 'aged'],
    ['US Aged 2019+', '', 'us-aged-2019'],
    ['老号', 'Old Accounts!', 'old-accounts'],
    ['★★', '', ''],
  ])('code %j (English %j) presets %j', (code, en, slug) => {
    expect(promoteSlug(code, en)).toBe(slug);
  });

  it.each([
    ['aged', true],
    [' aged_2-x ', true],
    ['my code', false],
    ['', false],
    ['老号', false],
  ])('%j is a valid platform code: %s', (code, valid) => {
    expect(validPlatformCode(code)).toBe(valid);
  });
});

describe('typed numbers', () => {
  it.each([
    ['-3', 0, 1],
    ['2.9', 2, 2],
    ['0', 0, 1],
    ['', 0, 1],
    ['abc', 0, 1],
    [' 7 ', 7, 7],
  ])('%j is %i as a count and %i as a minimum', (text, count, minimum) => {
    expect(countOrZero(text)).toBe(count);
    expect(countAtLeastOne(text)).toBe(minimum);
  });

  it.each([
    ['19:1', true],
    ['70', true],
    ['  70 ', true],
    ['', true],
    ['19-1', false],
    ['19:', false],
    ['a:1', false],
  ])('BuyAccs id %j accepted: %s', (id, ok) => {
    expect(validBuyaccsId(id)).toBe(ok);
  });
});

describe('direct-mode form', () => {
  const form = {
    directModeEnabled: true,
    healthCronEnabled: false,
    lowBalanceThresholdUsd: '20',
    alertCooldownMs: '3600000.6',
    selectBlockGraceMs: '0',
  };
  it('sends the numbers with the durations rounded', () => {
    expect(directOpsToSend(form)).toEqual({
      directModeEnabled: true,
      healthCronEnabled: false,
      lowBalanceThresholdUsd: 20,
      alertCooldownMs: 3600001,
      selectBlockGraceMs: 0,
    });
  });
  it.each([
    ['lowBalanceThresholdUsd', '100001'],
    ['alertCooldownMs', '86400001'],
    ['selectBlockGraceMs', '-1'],
    ['lowBalanceThresholdUsd', ''],
    ['alertCooldownMs', 'x'],
  ])('refuses %s = %j', (key, value) => {
    expect(directOpsToSend({ ...form, [key]: value })).toBeNull();
  });
});

describe('overrides and summaries', () => {
  it.each(['', 'not json', '[1,2]', '"text"', 'null'])('reads %j as no override', (text) => {
    expect(parseOverrides(text)).toEqual({});
  });

  it('previews stored texts on one line of at most 120 characters', () => {
    const stored = JSON.stringify({
      a: { zh: '第一行\n第二行', en: 'One' },
      b: { zh: 'x'.repeat(200) },
    });
    const preview = overridePreview(stored, 'zh');
    expect(preview.startsWith('第一行 第二行 x')).toBe(true);
    expect(preview).toHaveLength(120);
    expect(overridePreview(stored, 'en').startsWith('One x')).toBe(true);
  });

  it('names each mapping by supplier, "#id" when unknown, "—" without an id', () => {
    const links = [
      { id: 1, supplier_id: 1, external_cat_id: '12', enabled: true },
      { id: 2, supplier_id: 9, external_cat_id: null, enabled: true },
    ];
    expect(linkSummary(links, [{ id: 1, name: 'AccsMarket', code: 'accsmarket' }])).toBe(
      'AccsMarket:12, #9:—',
    );
  });

  it('puts the dragged order first and anything unmentioned after it in server order', () => {
    const items = [1, 2, 3, 4].map((id) => ({ id }));
    expect(applyOrder(items, [3, 1]).map((i) => i.id)).toEqual([3, 1, 2, 4]);
    expect(applyOrder(items, null).map((i) => i.id)).toEqual([1, 2, 3, 4]);
  });

  it('hands a removed group to the first remaining group', () => {
    const group = (code: string, ids: number[]): PlanGroup => ({
      code,
      labelZh: code,
      labelEn: code,
      externalIds: ids,
      count: ids.length,
      sampleTitles: [],
    });
    const groups = [group('a', [1]), group('b', [2, 3]), group('c', [4])];
    expect(dropGroup(groups, 0)).toEqual([group('b', [2, 3, 1]), group('c', [4])]);
    expect(dropGroup(groups, 2)).toEqual([group('a', [1, 4]), group('b', [2, 3])]);
    expect(dropGroup([group('a', [1])], 0)).toEqual([group('a', [1])]);
  });
});
