import type { ReactNode } from 'react';
import type { SalesDashboard } from '../../core/rpc/contract/orders';
import { useAdminTexts } from '../i18n/AdminMessages';
import { formatCount, useAdminFormat } from '../i18n/format';
import { dayOnDayChange, formatChange } from './rules';
import { downClass, mutedClass, Pulse, upClass } from './parts';

type Overview = SalesDashboard['overview'];

// The dollar figure is a rough companion of the yuan one, so it goes to the whole dollar.
const wholeDollars = (value: number) => `$${formatCount(value, 'en')}`;

function Tile({ label, value, sub }: { label: string; value: string; sub?: ReactNode }) {
  return (
    <div className="rounded-xl border border-[var(--border)] bg-[var(--surface)] p-3">
      <dt className="text-xs text-[var(--muted)]">{label}</dt>
      <dd className="mt-1 text-xl font-semibold tabular-nums text-[var(--foreground)]">{value}</dd>
      {sub !== undefined && <dd className="mt-0.5 text-xs tabular-nums">{sub}</dd>}
    </div>
  );
}

/** Today's sub-line: the change on yesterday, or today's order count when there is none. */
function TodayLine({ overview }: { overview: Overview }) {
  const t = useAdminTexts();
  const f = useAdminFormat();
  const change = dayOnDayChange(overview.todayCny, overview.yestCny);
  if (change === null) {
    return (
      <span className={mutedClass}>
        {f.count(overview.todayOrders)} {t('salesOrdersUnit')}
      </span>
    );
  }
  return (
    <span className={change >= 0 ? upClass : downClass}>
      {t('salesVsYesterday')} {formatChange(change)}
    </span>
  );
}

/** The window's five figures; pulsing placeholders until the first answer (and after a failure). */
export function KpiTiles({ overview, busy }: { overview: Overview | undefined; busy: boolean }) {
  const t = useAdminTexts();
  const f = useAdminFormat();
  if (!overview) {
    return (
      <div aria-busy={busy} className="grid grid-cols-2 gap-3 md:grid-cols-5">
        {Array.from({ length: 5 }, (_, i) => (
          <div key={i} className="rounded-xl border border-[var(--border)] p-3">
            <Pulse className="h-3 w-16" />
            <Pulse className="mt-2 h-6 w-24" />
          </div>
        ))}
      </div>
    );
  }
  return (
    <dl className="grid grid-cols-2 gap-3 md:grid-cols-5">
      <Tile
        label={t('salesKpiRevenue')}
        value={f.yuan(overview.totalCny)}
        sub={<span className={mutedClass}>≈ {wholeDollars(overview.totalUsd)}</span>}
      />
      <Tile label={t('salesKpiOrders')} value={f.count(overview.totalOrders)} />
      <Tile label={t('salesKpiAvg')} value={f.yuanCents(overview.avgCny)} />
      <Tile label={t('salesKpiBuyers')} value={f.count(overview.buyers)} />
      <Tile
        label={t('salesKpiToday')}
        value={f.yuan(overview.todayCny)}
        sub={<TodayLine overview={overview} />}
      />
    </dl>
  );
}
