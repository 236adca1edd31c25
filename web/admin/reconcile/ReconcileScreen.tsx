import { useState } from 'react';
import { rpc } from '../../core/rpc/hooks';
import { useAdminLanguage, useAdminTexts } from '../i18n/AdminMessages';
import { formatDollars } from '../i18n/format';
import { shortTime } from '../orders/format';
import { primaryButtonClass, secondaryButtonClass } from '../ui/styles';
import { CSV_TYPE, reconcileCsv, reconcileFileName } from './csv';
import { downloadText } from './download';
import { ReconcileFilters, type ReconcileFilter } from './ReconcileFilters';
import { HEADER_KEYS, ReconcileTable } from './ReconcileTable';

function Tile({ label, value, tone = '' }: { label: string; value: string; tone?: string }) {
  return (
    <div className="rounded-xl border border-[var(--border)] bg-[var(--surface)] p-3">
      <div className="text-xs text-[var(--muted)]">{label}</div>
      <div className={`mt-1 text-lg font-semibold ${tone}`}>{value}</div>
    </div>
  );
}

/** Direct orders: what the buyer paid against what the supplier cost, with the export. */
export default function ReconcileScreen() {
  const t = useAdminTexts();
  const language = useAdminLanguage();
  const [filter, setFilter] = useState<ReconcileFilter>({});
  const [open, setOpen] = useState<ReadonlySet<number>>(new Set());
  const list = rpc.reconcile.list.useInfiniteQuery({ ...filter, limit: 20 });
  const items = list.data?.pages.flatMap((page) => page.items) ?? [];
  const summary = list.data?.pages[0]?.summary;
  const profit = summary?.profitTotal ?? 0;

  const toggle = (id: number) =>
    setOpen((shown) => {
      const next = new Set(shown);
      if (!next.delete(id)) next.add(id);
      return next;
    });

  const exportCsv = () => {
    // In the file the sourcing column carries the supplier's order number, so it is named after it.
    const header = HEADER_KEYS.map((key) =>
      key === 'reconcileColProcure' ? 'AccsMarket' : t(key),
    );
    const text = reconcileCsv(items, header, (value) => shortTime(value, language));
    downloadText(text, reconcileFileName(new Date()), CSV_TYPE);
  };

  return (
    <section className="space-y-4" data-screen="admin-reconcile">
      <header>
        <h1 className="text-xl font-semibold">{t('reconcileTitle')}</h1>
        <p className="mt-1 text-sm text-[var(--muted)]">{t('reconcileHint')}</p>
      </header>
      <div className="grid grid-cols-2 gap-3 md:grid-cols-4">
        <Tile
          label={t('reconcileSummaryOrders')}
          value={summary ? String(summary.orderCount) : '—'}
        />
        <Tile
          label={t('reconcileSummarySell')}
          value={summary ? formatDollars(summary.sellTotal) : '—'}
        />
        <Tile
          label={t('reconcileSummaryCost')}
          value={summary ? formatDollars(summary.costTotal) : '—'}
        />
        <Tile
          label={t('reconcileSummaryProfit')}
          value={summary ? formatDollars(profit) : '—'}
          tone={
            !summary || profit === 0
              ? ''
              : profit > 0
                ? 'text-green-700 dark:text-green-400'
                : 'text-red-700 dark:text-red-400'
          }
        />
      </div>
      <div className="flex flex-wrap items-start justify-between gap-3">
        <ReconcileFilters filter={filter} onChange={setFilter} />
        <button
          type="button"
          className={primaryButtonClass}
          disabled={items.length === 0}
          onClick={exportCsv}
        >
          {t('reconcileExport')}
        </button>
      </div>
      <ReconcileTable items={items} loading={list.isPending} open={open} onToggle={toggle} />
      {list.hasNextPage && (
        <div className="flex justify-center">
          <button
            type="button"
            className={secondaryButtonClass}
            disabled={list.isFetchingNextPage}
            onClick={() => void list.fetchNextPage()}
          >
            {t('reconcileLoadMore')}
          </button>
        </div>
      )}
    </section>
  );
}
