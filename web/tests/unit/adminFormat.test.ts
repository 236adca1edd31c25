import { describe, expect, it } from 'vitest';
import {
  formatCount,
  formatDollars,
  formatShopDate,
  formatShopDateTime,
  formatYuan,
  formatYuanCents,
  shopDay,
} from '../../admin/i18n/format';

describe('console figures', () => {
  it.each([
    [formatYuan(12345.6), '¥12,346'],
    [formatYuan(-0.4), '¥0'],
    [formatYuan(-1500), '-¥1,500'],
    [formatYuanCents(-0.001), '¥0.00'],
    [formatCount(-0.2, 'zh'), '0'],
    [formatYuan(Number.NaN), '¥0'],
    [formatYuan(undefined), '¥0'],
    [formatYuanCents(1234.5), '¥1,234.50'],
    [formatYuanCents(0.005), '¥0.01'],
    [formatDollars(1234.5), '$1,234.50'],
    [formatDollars(-3), '-$3.00'],
    [formatCount(1234567, 'zh'), '1,234,567'],
    [formatCount(2.6, 'en'), '3'],
  ])('%s', (shown, expected) => {
    expect(shown).toBe(expected);
  });
});

describe('console dates are the shop days (Asia/Shanghai)', () => {
  it.each([
    ['2026-03-01T15:59:59Z', '2026-03-01', '2026-03-01 23:59'],
    ['2026-03-01T16:00:00Z', '2026-03-02', '2026-03-02 00:00'],
    ['2025-12-31T16:30:00Z', '2026-01-01', '2026-01-01 00:30'],
    [Date.UTC(2026, 5, 30, 0, 5), '2026-06-30', '2026-06-30 08:05'],
    ['not a date', '', ''],
  ])('%s', (instant, day, dateTime) => {
    expect(shopDay(instant)).toBe(day);
    expect(formatShopDateTime(instant)).toBe(dateTime);
  });

  it('writes a day out in the console language', () => {
    expect(formatShopDate('2026-03-01T16:00:00Z', 'zh')).toBe('3月2日');
    expect(formatShopDate('2026-03-01T16:00:00Z', 'en')).toBe('Mar 2');
  });
});
