import { useMemo, useState } from 'react';
import {
  Area,
  AreaChart,
  CartesianGrid,
  ResponsiveContainer,
  Tooltip,
  XAxis,
  YAxis,
} from 'recharts';
import { rpc } from '../../core/rpc/hooks';
import type { UsageCalendarMonth } from '../../core/rpc/contract/settings';
import { useAdminLanguage, useAdminTexts } from '../i18n/AdminMessages';
import { Card, mutedClass, PulseRows, Switch } from '../sales/parts';
import { CHART_MARGIN, gridProps, xAxisProps, yAxisProps } from '../ui/chartTheme';
import { formatCost, formatTokens, monthOf, shiftMonth, sourceColour, sourceLabel } from './rules';
import {
  bySource,
  byType,
  TREND_RANGES,
  TYPE_SERIES,
  type TrendData,
  type TrendGrouping,
  type TrendRange,
} from './trend';

const RANGE_KEYS: Record<TrendRange, string> = {
  today: 'agentUsageRangeToday',
  '24h': 'agentUsageRange24h',
  '7d': 'agentUsageRange7d',
  '30d': 'agentUsageRange30d',
};

/**
 * The hour buckets of this month and, for ranges that can reach back past its first day, of the
 * month before; a month that failed to load simply adds nothing.
 */
function useRecentHours(range: TrendRange, now: Date) {
  const current = monthOf(now);
  const previous = shiftMonth(current, -1);
  const thisMonth = rpc.settings.getUsageCalendarSummary.useQuery(current);
  const lastMonth = rpc.settings.getUsageCalendarSummary.useQuery(previous, {
    enabled: range !== 'today',
  });
  const earlier = range === 'today' ? undefined : lastMonth.data;
  const months = useMemo(
    () => [earlier, thisMonth.data].filter((m): m is UsageCalendarMonth => !!m),
    [earlier, thisMonth.data],
  );
  return {
    months,
    pending: thisMonth.isPending && thisMonth.isFetching,
  };
}

function ChartTable({
  data,
  names,
  show,
}: {
  data: TrendData;
  names: (series: string) => string;
  show: (series: string, value: number) => string;
}) {
  const t = useAdminTexts();
  return (
    <table className="sr-only">
      <caption>{t('agentUsageChartTable')}</caption>
      <thead>
        <tr>
          <th scope="col">{t('agentUsageHour')}</th>
          {data.series.map((s) => (
            <th key={s} scope="col">
              {names(s)}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {data.rows.map((row) => (
          <tr key={row.hour}>
            <th scope="row">{row.hour}</th>
            {data.series.map((s) => (
              <td key={s}>{show(s, Number(row[s] ?? 0))}</td>
            ))}
          </tr>
        ))}
      </tbody>
    </table>
  );
}

/** Tokens by the hour over the chosen range, stacked by source or by kind. */
export function UsageTrend({ now }: { now: Date }) {
  const t = useAdminTexts();
  const language = useAdminLanguage();
  const [grouping, setGrouping] = useState<TrendGrouping>('source');
  const [range, setRange] = useState<TrendRange>('today');
  const { months, pending } = useRecentHours(range, now);
  const data = useMemo(() => {
    const hours = months.flatMap((m) => m.hours);
    const perSource = months.flatMap((m) => m.hoursBySource);
    return grouping === 'source' ? bySource(perSource, range, now) : byType(hours, range, now);
  }, [months, grouping, range, now]);

  const typeLabel = (key: string) => t(TYPE_SERIES.find((s) => s.key === key)?.label ?? key);
  const names = grouping === 'source' ? (s: string) => sourceLabel(s, language) : typeLabel;
  const show = (series: string, value: number) =>
    series === 'cost' ? formatCost(value) : formatTokens(value);
  const colour = (series: string) =>
    grouping === 'source'
      ? sourceColour(series)
      : (TYPE_SERIES.find((s) => s.key === series)?.colour ?? '#9b8b74');

  const aside = (
    <div className="flex flex-wrap items-center gap-2">
      <Switch<TrendGrouping>
        label={t('agentUsageGrouping')}
        value={grouping}
        onChange={setGrouping}
        options={[
          { value: 'source', text: t('agentUsageBySource') },
          { value: 'type', text: t('agentUsageByType') },
        ]}
      />
      <Switch<TrendRange>
        label={t('agentUsageRange')}
        value={range}
        onChange={setRange}
        options={TREND_RANGES.map((r) => ({ value: r, text: t(RANGE_KEYS[r]) }))}
      />
    </div>
  );

  let body;
  if (pending) body = <PulseRows count={6} busy />;
  else if (data.rows.length === 0)
    body = <p className={`py-12 text-center text-sm ${mutedClass}`}>{t('agentUsageEmpty')}</p>;
  else
    body = (
      <>
        <div className="h-64 w-full" aria-hidden data-testid="usage-trend-chart">
          <ResponsiveContainer width="100%" height="100%">
            {/* The table beside the chart speaks for it, so the chart takes no focus. */}
            <AreaChart data={data.rows} margin={CHART_MARGIN} accessibilityLayer={false}>
              <defs>
                {data.series.map((s) => (
                  <linearGradient key={s} id={`usage-fill-${s}`} x1="0" y1="0" x2="0" y2="1">
                    <stop offset="0%" stopColor={colour(s)} stopOpacity={0.35} />
                    <stop offset="100%" stopColor={colour(s)} stopOpacity={0.02} />
                  </linearGradient>
                ))}
              </defs>
              <CartesianGrid {...gridProps} />
              <XAxis dataKey="hour" {...xAxisProps} />
              <YAxis {...yAxisProps} tickFormatter={(v: number) => formatTokens(v)} />
              <Tooltip
                formatter={(value, name) => [
                  show(String(name), Number(value)),
                  names(String(name)),
                ]}
                contentStyle={{
                  background: 'var(--surface)',
                  border: '1px solid var(--border)',
                  color: 'var(--foreground)',
                  fontSize: 12,
                }}
              />
              {data.series.map((s) => (
                <Area
                  key={s}
                  type="monotone"
                  dataKey={s}
                  stackId="usage"
                  stroke={colour(s)}
                  strokeWidth={1.5}
                  fill={grouping === 'source' ? colour(s) : `url(#usage-fill-${s})`}
                  fillOpacity={grouping === 'source' ? 0.28 : 1}
                  isAnimationActive={false}
                />
              ))}
            </AreaChart>
          </ResponsiveContainer>
        </div>
        <ChartTable data={data} names={names} show={show} />
      </>
    );
  return (
    <Card labelledBy="usage-trend" title={t('agentUsageTrend')} aside={aside}>
      {body}
    </Card>
  );
}
