// The trend's hourly buckets: which of them a range keeps and how they stack by source or type.

import type { UsageCalendarMonth } from '../../core/rpc/contract/settings';

export const TREND_RANGES = ['today', '24h', '7d', '30d'] as const;
export type TrendRange = (typeof TREND_RANGES)[number];
export type TrendGrouping = 'source' | 'type';

const RANGE_HOURS: Record<Exclude<TrendRange, 'today'>, number> = {
  '24h': 24,
  '7d': 168,
  '30d': 720,
};
const HOUR_MS = 3_600_000;

/**
 * The UTC start of an hour label "MM/DD HH:…". Labels carry no year: the bucket is placed in the
 * current year, or in the one before when that would lie in the future (December seen in January).
 */
export function bucketTime(label: string, now: Date): number | null {
  const m = /^(\d{2})\/(\d{2}) (\d{2}):/.exec(label);
  if (!m) return null;
  const at = (year: number) => Date.UTC(year, Number(m[1]) - 1, Number(m[2]), Number(m[3]));
  const year = now.getUTCFullYear();
  return at(year) > now.getTime() ? at(year - 1) : at(year);
}

/** Whether the bucket labelled `label` belongs to `range` at `now`. */
export function inRange(label: string, range: TrendRange, now: Date): boolean {
  if (range === 'today') {
    const mm = String(now.getUTCMonth() + 1).padStart(2, '0');
    const dd = String(now.getUTCDate()).padStart(2, '0');
    return label.startsWith(`${mm}/${dd}`);
  }
  const time = bucketTime(label, now);
  return time !== null && now.getTime() - time <= RANGE_HOURS[range] * HOUR_MS;
}

export interface TrendRow {
  hour: string;
  time: number;
  [series: string]: number | string;
}

export interface TrendData {
  rows: TrendRow[];
  /** The stacked series, bottom first. */
  series: string[];
}

const byTime = (a: TrendRow, b: TrendRow) => a.time - b.time;

/** One row per bucket with tokens, one series per source that has tokens in range. */
export function bySource(
  hours: UsageCalendarMonth['hoursBySource'],
  range: TrendRange,
  now: Date,
): TrendData {
  const rows = new Map<string, TrendRow>();
  const series: string[] = [];
  for (const bucket of hours) {
    const time = bucketTime(bucket.hour, now);
    if (time === null || !inRange(bucket.hour, range, now) || !(bucket.totalTokens > 0)) continue;
    const row = rows.get(bucket.hour) ?? { hour: bucket.hour, time };
    row[bucket.source] = Number(row[bucket.source] ?? 0) + bucket.totalTokens;
    rows.set(bucket.hour, row);
    if (!series.includes(bucket.source)) series.push(bucket.source);
  }
  const filled = [...rows.values()].map((row) => {
    for (const source of series) row[source] ??= 0;
    return row;
  });
  return { rows: filled.sort(byTime), series };
}

export const TYPE_SERIES = [
  { key: 'in', colour: '#3b82f6', label: 'agentUsageInput' },
  { key: 'out', colour: '#0f6f4d', label: 'agentUsageOutput' },
  { key: 'cache', colour: '#f59e0b', label: 'agentUsageCache' },
  { key: 'cost', colour: '#ef4444', label: 'agentUsageCost' },
] as const;

/** One row per bucket with tokens: input, output, cache reads and cost. */
export function byType(
  hours: UsageCalendarMonth['hours'],
  range: TrendRange,
  now: Date,
): TrendData {
  const rows: TrendRow[] = [];
  for (const bucket of hours) {
    const time = bucketTime(bucket.hour, now);
    if (time === null || !inRange(bucket.hour, range, now)) continue;
    const tokens = bucket.inputTokens + bucket.outputTokens + bucket.cacheReadTokens;
    if (!(tokens > 0)) continue;
    rows.push({
      hour: bucket.hour,
      time,
      in: bucket.inputTokens,
      out: bucket.outputTokens,
      cache: bucket.cacheReadTokens,
      cost: bucket.cost,
    });
  }
  return { rows: rows.sort(byTime), series: TYPE_SERIES.map((s) => s.key) };
}
