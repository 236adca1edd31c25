import { useMemo, useState } from 'react';
import { RefreshCw } from 'lucide-react';
import { rpc, useRpcUtils } from '../../core/rpc/hooks';
import type { SalesDashboard } from '../../core/rpc/contract/orders';
import { useAdminTexts } from '../i18n/AdminMessages';
import { useAdminFormat } from '../i18n/format';
import { secondaryButtonClass } from '../ui/styles';
import { BreakdownCard } from './BreakdownCard';
import { DayDetailCard } from './DayDetailCard';
import { KpiTiles } from './KpiTiles';
import { Switch } from './parts';
import { PresenceCard } from './PresenceCard';
import {
  DEFAULT_RANGE,
  methodLabel,
  RANGE_DAYS,
  trendSeries,
  type BreakdownItem,
  type RangeDays,
} from './rules';
import { TopBuyersCard } from './TopBuyersCard';
import { TrendCard } from './TrendCard';

type Texts = ReturnType<typeof useAdminTexts>;
type Count = (value: number) => string;

function breakdowns(data: SalesDashboard, t: Texts, count: Count) {
  const unit = t('salesOrdersUnit');
  const method = (kind: 'payment' | 'fulfill') => (row: SalesDashboard['byPayment'][number]) => ({
    key: row.key,
    label: methodLabel(kind, row.key, t),
    hint: `${count(row.orders)} ${unit}`,
    value: row.cny,
  });
  const products: BreakdownItem[] = data.byProduct.map((row, i) => ({
    key: `${i}:${row.title}`,
    label: row.title,
    hint: `${count(row.qty)} ${t('salesColQty')} · ${count(row.orders)} ${unit}`,
    value: row.cny,
  }));
  return {
    products,
    payments: data.byPayment.map(method('payment')),
    fulfilments: data.byFulfill.map(method('fulfill')),
  };
}

/** How the shop sells over the chosen window, and who is on the storefront now. */
export default function SalesScreen() {
  const t = useAdminTexts();
  const f = useAdminFormat();
  const utils = useRpcUtils();
  const [days, setDays] = useState<RangeDays>(DEFAULT_RANGE);
  const [openDay, setOpenDay] = useState<string | null>(null);
  const dashboard = rpc.orders.salesDashboard.useQuery({ days });
  const data = dashboard.data;
  const busy = dashboard.isFetching;
  const points = useMemo(() => (data ? trendSeries(data.trend, days) : undefined), [data, days]);
  const parts = data ? breakdowns(data, t, f.count) : undefined;

  return (
    <div className="flex flex-col gap-4" data-panel="sales">
      <header className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h2 className="text-lg font-semibold text-[var(--foreground)]">{t('salesTitle')}</h2>
          <p className="text-sm text-[var(--muted)]">{t('salesDesc')}</p>
        </div>
        <div className="flex items-center gap-2">
          <Switch<RangeDays>
            label={t('salesRange')}
            value={days}
            onChange={setDays}
            options={RANGE_DAYS.map((n) => ({ value: n, text: t(`salesRange${n}`) }))}
          />
          <button
            type="button"
            className={`${secondaryButtonClass} h-8 px-3 text-xs`}
            onClick={() => void utils.orders.salesDashboard.invalidate()}
          >
            <RefreshCw aria-hidden size={14} className={busy ? 'animate-spin' : undefined} />
            {t('salesRefresh')}
          </button>
        </div>
      </header>
      <PresenceCard />
      <KpiTiles overview={data?.overview} busy={busy} />
      <TrendCard points={points} busy={busy} onOpenDay={setOpenDay} />
      <div className="grid gap-4 lg:grid-cols-2">
        <BreakdownCard
          id="sales-by-product"
          title={t('salesByProduct')}
          items={parts?.products}
          busy={busy}
        />
        <TopBuyersCard buyers={data?.topBuyers} busy={busy} />
      </div>
      <div className="grid gap-4 lg:grid-cols-2">
        <BreakdownCard
          id="sales-by-payment"
          title={t('salesByPayment')}
          items={parts?.payments}
          busy={busy}
        />
        <BreakdownCard
          id="sales-by-fulfil"
          title={t('salesByFulfill')}
          items={parts?.fulfilments}
          busy={busy}
        />
      </div>
      {openDay && <DayDetailCard date={openDay} onClose={() => setOpenDay(null)} />}
    </div>
  );
}
