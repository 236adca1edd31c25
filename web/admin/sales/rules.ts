import { shopDay } from '../i18n/format';

// The sales panel's arithmetic, kept apart from its screens so each rule can be checked alone.
// The service computes every figure; these only derive percentages, fill gaps and trim lists.

export const RANGE_DAYS = [7, 30, 90] as const;
export type RangeDays = (typeof RANGE_DAYS)[number];
export const DEFAULT_RANGE: RangeDays = 30;

/**
 * Today's revenue against yesterday's, in percent; null when there is nothing to compare
 * (yesterday had no revenue and neither has today). A first sale after an empty day counts
 * as +100 %.
 */
export function dayOnDayChange(todayCny: number, yesterdayCny: number): number | null {
  if (!(yesterdayCny > 0)) return todayCny > 0 ? 100 : null;
  return ((todayCny - yesterdayCny) / yesterdayCny) * 100;
}

/** "+12%", "+0%", "-40%". */
export function formatChange(change: number): string {
  const rounded = Math.round(change);
  return `${change >= 0 ? '+' : ''}${Object.is(rounded, -0) ? 0 : rounded}%`;
}

export interface TrendPoint {
  /** The shop's calendar day, "2026-03-02". */
  date: string;
  /** "03-02". */
  label: string;
  cny: number;
  orders: number;
}

const DAY_MS = 86_400_000;

function dayBefore(day: string, back: number): string {
  const [y, m, d] = day.split('-').map(Number);
  return new Date(Date.UTC(y, m - 1, d) - back * DAY_MS).toISOString().slice(0, 10);
}

/**
 * One point per shop day for the `days` days ending on the shop's today (Asia/Shanghai, not the
 * device's zone), oldest first; days the service left out are zero.
 */
export function trendSeries(
  entries: ReadonlyArray<{ date: string; cny: number; orders: number }>,
  days: number,
  now: Date | number = Date.now(),
): TrendPoint[] {
  const byDate = new Map(entries.map((e) => [e.date, e]));
  const today = shopDay(now);
  const points: TrendPoint[] = [];
  for (let back = days - 1; back >= 0; back--) {
    const date = dayBefore(today, back);
    const entry = byDate.get(date);
    points.push({ date, label: date.slice(5), cny: entry?.cny ?? 0, orders: entry?.orders ?? 0 });
  }
  return points;
}

export const isEmptyTrend = (points: readonly TrendPoint[]): boolean =>
  points.every((p) => p.cny === 0 && p.orders === 0);

/** Revenue axis: "¥800", "¥1k", "¥13k". */
export function yuanTick(value: number): string {
  return value >= 1000 ? `¥${Math.round(value / 1000)}k` : `¥${value}`;
}

// Segment colours by position, repeating after the tenth.
export const BREAKDOWN_COLOURS = [
  '#0f6f4d',
  '#3b82f6',
  '#8b5cf6',
  '#d68a2c',
  '#0ea5a3',
  '#c43b22',
  '#6366f1',
  '#ec4899',
  '#84cc16',
  '#9b8b74',
] as const;

// A segment stays wide enough to see and to hover, however small its share.
export const MIN_SEGMENT_PERCENT = 1.5;

export interface BreakdownItem {
  key: string;
  label: string;
  hint: string;
  value: number;
}

export interface BreakdownRow extends BreakdownItem {
  /** Percent of the total, 0 when the total is 0. */
  share: number;
  /** Percent of the bar's width. */
  width: number;
  colour: string;
}

export function breakdownRows(items: readonly BreakdownItem[]): BreakdownRow[] {
  const total = items.reduce((sum, item) => sum + item.value, 0);
  return items.map((item, i) => {
    const share = total > 0 ? (item.value / total) * 100 : 0;
    return {
      ...item,
      share,
      width: Math.max(share, MIN_SEGMENT_PERCENT),
      colour: BREAKDOWN_COLOURS[i % BREAKDOWN_COLOURS.length],
    };
  });
}

const PAYMENT_LABELS: Record<string, string> = {
  weixin: 'salesPayWeixin',
  nowpayments: 'salesPayCrypto',
  onchain: 'salesPayOnchain',
  balance: 'salesPayBalance',
  unknown: 'salesPayOther',
};

const FULFILL_LABELS: Record<string, string> = {
  kami: 'salesFulfillKami',
  accs_stock: 'salesFulfillStock',
  accs_direct: 'salesFulfillDirect',
};

/** The label of a payment or fulfilment key; a key this console does not know shows as itself. */
export function methodLabel(
  kind: 'payment' | 'fulfill',
  key: string,
  t: (messageKey: string) => string,
): string {
  const table = kind === 'payment' ? PAYMENT_LABELS : FULFILL_LABELS;
  return Object.hasOwn(table, key) ? t(table[key]) : key;
}

/** The two regional-indicator symbols of a two-letter region code; a globe for anything else. */
export function countryFlag(code: string): string {
  if (!/^[A-Za-z]{2}$/.test(code)) return '🌐';
  return String.fromCodePoint(
    ...code
      .toUpperCase()
      .split('')
      .map((c) => 0x1f1e6 + c.charCodeAt(0) - 65),
  );
}

export const PRESENCE_COUNTRIES = 6;
export const PRESENCE_ADDRESSES = 5;
export const PRESENCE_EMAILS = 7;

/** The first `limit` entries and how many were left out. */
export function firstOf<T>(list: readonly T[] | undefined, limit: number) {
  const all = list ?? [];
  return { shown: all.slice(0, limit), more: Math.max(0, all.length - limit) };
}

/** A count's share of `total`, in whole percent; 0 of nothing. */
export const wholePercent = (count: number, total: number): number =>
  total > 0 ? Math.round((count / total) * 100) : 0;
