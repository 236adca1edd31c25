import { useId, useState } from 'react';
import {
  Area,
  AreaChart,
  CartesianGrid,
  ResponsiveContainer,
  Tooltip,
  XAxis,
  YAxis,
  type MouseHandlerDataParam,
} from 'recharts';
import { useAdminTexts } from '../i18n/AdminMessages';
import { useAdminFormat } from '../i18n/format';
import { Card, mutedClass, PulseRows, Switch } from './parts';
import { isEmptyTrend, yuanTick, type TrendPoint } from './rules';
import { CHART_MARGIN, gridProps, xAxisProps, yAxisProps } from '../ui/chartTheme';

type Measure = 'cny' | 'orders';

const STROKE = '#0f6f4d';

interface TipProps {
  active?: boolean;
  label?: string | number;
  payload?: ReadonlyArray<{ value?: unknown }>;
  measureName: string;
  show: (value: number) => string;
}

function TrendTip({ active, label, payload, measureName, show }: TipProps) {
  if (!active || !payload?.length) return null;
  return (
    <div className="rounded-lg border border-[var(--border)] bg-[var(--surface)] px-3 py-2 text-xs text-[var(--foreground)] shadow">
      <p className="font-medium">📅 {label}</p>
      <p className="tabular-nums">
        {measureName}: {show(Number(payload[0].value ?? 0))}
      </p>
    </div>
  );
}

/** The picked point of a click on the chart, by its index or, failing that, its label. */
function pickedPoint(state: MouseHandlerDataParam, points: TrendPoint[]): TrendPoint | undefined {
  // A click away from every point (outside the plot) has no active index: it opens nothing.
  if (!state.isTooltipActive || state.activeIndex == null) return undefined;
  const index = Number(state.activeIndex);
  if (Number.isInteger(index) && points[index]) return points[index];
  return points.find((p) => p.label === state.activeLabel);
}

export function TrendCard({
  points,
  busy,
  onOpenDay,
}: {
  /** undefined while there is no answer yet. */
  points: TrendPoint[] | undefined;
  busy: boolean;
  onOpenDay: (date: string) => void;
}) {
  const t = useAdminTexts();
  const f = useAdminFormat();
  const pickId = useId();
  const [measure, setMeasure] = useState<Measure>('cny');
  const measureName = t(measure === 'cny' ? 'salesTrendRevenue' : 'salesTrendOrders');
  const show = measure === 'cny' ? f.yuan : f.count;
  const aside = (
    <Switch<Measure>
      label={t('salesTrendMeasure')}
      value={measure}
      onChange={setMeasure}
      options={[
        { value: 'cny', text: t('salesTrendRevenue') },
        { value: 'orders', text: t('salesTrendOrders') },
      ]}
    />
  );
  // Days with sales, newest first: the chart's days for anyone not using a pointer.
  const soldDays = points ? points.filter((p) => p.orders > 0 || p.cny > 0).reverse() : [];
  let body;
  if (!points) body = <PulseRows count={6} busy={busy} />;
  else if (isEmptyTrend(points))
    body = <p className={`py-12 text-center text-sm ${mutedClass}`}>{t('salesTrendEmpty')}</p>;
  else {
    body = (
      <>
        <div className="h-64 w-full" data-testid="sales-trend-chart">
          <ResponsiveContainer width="100%" height="100%">
            <AreaChart
              data={points}
              margin={CHART_MARGIN}
              onClick={(state) => {
                const point = pickedPoint(state, points);
                if (point) onOpenDay(point.date);
              }}
              className="cursor-pointer"
            >
              <defs>
                <linearGradient id="sales-trend-fill" x1="0" y1="0" x2="0" y2="1">
                  <stop offset="0%" stopColor={STROKE} stopOpacity={0.35} />
                  <stop offset="100%" stopColor={STROKE} stopOpacity={0} />
                </linearGradient>
              </defs>
              <CartesianGrid {...gridProps} />
              <XAxis dataKey="label" {...xAxisProps} />
              <YAxis
                {...yAxisProps}
                allowDecimals={false}
                tickFormatter={measure === 'cny' ? yuanTick : undefined}
              />
              <Tooltip content={<TrendTip measureName={measureName} show={show} />} />
              <Area
                type="monotone"
                dataKey={measure}
                name={measureName}
                stroke={STROKE}
                strokeWidth={2}
                fill="url(#sales-trend-fill)"
                isAnimationActive={false}
              />
            </AreaChart>
          </ResponsiveContainer>
        </div>
        <div className="mt-2 flex items-center justify-end gap-2 text-xs">
          <label htmlFor={pickId} className={mutedClass}>
            {t('salesTrendPick')}
          </label>
          <select
            id={pickId}
            value=""
            onChange={(event) => event.target.value && onOpenDay(event.target.value)}
            className="h-7 rounded-md border border-[var(--border)] bg-[var(--background)] px-2 text-[var(--foreground)] focus-visible:outline-2 focus-visible:outline-[var(--accent)]"
          >
            <option value="">—</option>
            {soldDays.map((p) => (
              <option key={p.date} value={p.date}>
                {p.date} · {show(measure === 'cny' ? p.cny : p.orders)}
              </option>
            ))}
          </select>
        </div>
      </>
    );
  }
  return (
    <Card
      labelledBy="sales-trend"
      title={t('salesTrendTitle')}
      aside={aside}
      footer={t('salesTrendHint')}
    >
      {body}
    </Card>
  );
}
