import { describe, expect, it } from 'vitest';
import {
  breakdownRows,
  countryFlag,
  dayOnDayChange,
  firstOf,
  formatChange,
  isEmptyTrend,
  methodLabel,
  trendSeries,
  wholePercent,
  yuanTick,
} from '../../admin/sales/rules';

describe("today's change on yesterday", () => {
  it.each([
    // today, yesterday, change, shown
    [0, 0, null, null],
    [0, -5, null, null],
    [120, 0, 100, '+100%'],
    [150, 100, 50, '+50%'],
    [100, 100, 0, '+0%'],
    [60, 100, -40, '-40%'],
    [0, 80, -100, '-100%'],
    [100.4, 100, 0.4, '+0%'],
    [99.6, 100, -0.4, '0%'],
    [200, 300, -33.33, '-33%'],
  ])('today %s, yesterday %s', (today, yesterday, change, shown) => {
    const got = dayOnDayChange(today, yesterday);
    if (change === null) {
      expect(got).toBeNull();
    } else {
      expect(got).toBeCloseTo(change, 2);
      expect(formatChange(got as number)).toBe(shown);
    }
  });
});

describe('trend series over shop days', () => {
  // 16:30 UTC on March 1st is already March 2nd in Shanghai.
  const evening = new Date('2026-03-01T16:30:00Z');

  it('ends on the shop day, not the UTC one, and fills missing days with zero', () => {
    const series = trendSeries(
      [
        { date: '2026-03-02', cny: 300, orders: 2 },
        { date: '2026-02-27', cny: 50, orders: 1 },
        { date: '2026-02-20', cny: 999, orders: 9 }, // outside the window
      ],
      4,
      evening,
    );
    expect(series).toEqual([
      { date: '2026-02-27', label: '02-27', cny: 50, orders: 1 },
      { date: '2026-02-28', label: '02-28', cny: 0, orders: 0 },
      { date: '2026-03-01', label: '03-01', cny: 0, orders: 0 },
      { date: '2026-03-02', label: '03-02', cny: 300, orders: 2 },
    ]);
  });

  it.each([
    // now, days, first, last
    ['2026-03-01T15:59:59Z', 7, '2026-02-23', '2026-03-01'],
    ['2026-03-01T16:00:00Z', 7, '2026-02-24', '2026-03-02'],
    ['2025-12-31T16:30:00Z', 30, '2025-12-03', '2026-01-01'],
    ['2024-03-01T12:00:00Z', 90, '2023-12-03', '2024-03-01'],
    ['2026-03-29T01:00:00Z', 30, '2026-02-28', '2026-03-29'],
  ])('at %s, %s days run from %s to %s', (now, days, first, last) => {
    const series = trendSeries([], days, new Date(now));
    expect(series).toHaveLength(days);
    expect(series[0].date).toBe(first);
    expect(series.at(-1)?.date).toBe(last);
    // Consecutive calendar days, none repeated or skipped.
    expect(new Set(series.map((p) => p.date)).size).toBe(days);
    expect(isEmptyTrend(series)).toBe(true);
  });

  it('is not empty when a day has orders but no revenue', () => {
    const series = trendSeries([{ date: '2026-03-02', cny: 0, orders: 1 }], 2, evening);
    expect(isEmptyTrend(series)).toBe(false);
  });
});

describe('revenue axis ticks', () => {
  it.each([
    [0, '¥0'],
    [800, '¥800'],
    [999, '¥999'],
    [1000, '¥1k'],
    [12_600, '¥13k'],
  ])('%s', (value, tick) => expect(yuanTick(value)).toBe(tick));
});

describe('breakdown shares', () => {
  const item = (key: string, value: number) => ({ key, label: key, hint: '', value });

  it('gives each item its share, a minimum width and a colour by position', () => {
    const rows = breakdownRows([item('a', 990), item('b', 10), item('c', 0)]);
    expect(rows.map((r) => [r.share, r.width, r.colour])).toEqual([
      [99, 99, '#0f6f4d'],
      [1, 1.5, '#3b82f6'],
      [0, 1.5, '#8b5cf6'],
    ]);
  });

  it('shows an all-zero breakdown as zero shares at the minimum width', () => {
    const rows = breakdownRows([item('a', 0), item('b', 0), item('c', 0)]);
    expect(rows.map((r) => [r.share, r.width])).toEqual([
      [0, 1.5],
      [0, 1.5],
      [0, 1.5],
    ]);
  });

  it('repeats the colours after the tenth item', () => {
    const rows = breakdownRows(Array.from({ length: 12 }, (_, i) => item(`k${i}`, 1)));
    expect(rows[10].colour).toBe(rows[0].colour);
    expect(rows[11].colour).toBe(rows[1].colour);
    expect(new Set(rows.slice(0, 10).map((r) => r.colour)).size).toBe(10);
  });
});

describe('payment and fulfilment labels', () => {
  const t = (key: string) => `<${key}>`;
  it.each([
    ['payment', 'weixin', '<salesPayWeixin>'],
    ['payment', 'nowpayments', '<salesPayCrypto>'],
    ['payment', 'unknown', '<salesPayOther>'],
    ['payment', 'alipay', 'alipay'],
    ['payment', 'toString', 'toString'],
    ['payment', 'kami', 'kami'],
    ['fulfill', 'accs_stock', '<salesFulfillStock>'],
    ['fulfill', 'accs_direct', '<salesFulfillDirect>'],
    ['fulfill', 'weixin', 'weixin'],
  ] as const)('%s %s', (kind, key, label) => expect(methodLabel(kind, key, t)).toBe(label));
});

describe('presence', () => {
  it.each([
    ['CN', '🇨🇳'],
    ['us', '🇺🇸'],
    ['unknown', '🌐'],
    ['', '🌐'],
    ['U1', '🌐'],
    ['USA', '🌐'],
  ])('flag of %j', (code, flag) => expect(countryFlag(code)).toBe(flag));

  it.each([
    [9, 6, 6, 3],
    [6, 6, 6, 0],
    [7, 5, 5, 2],
    [0, 5, 0, 0],
  ])('%s entries, at most %s: %s shown, %s more', (length, limit, shown, more) => {
    const got = firstOf(
      Array.from({ length }, (_, i) => i),
      limit,
    );
    expect(got.shown).toEqual(Array.from({ length: shown }, (_, i) => i));
    expect(got.more).toBe(more);
  });

  it.each([
    [1, 3, 33],
    [2, 3, 67],
    [0, 0, 0],
  ])('%s of %s is %s %', (count, total, percent) =>
    expect(wholePercent(count, total)).toBe(percent),
  );
});
