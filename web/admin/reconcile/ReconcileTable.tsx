import { ChevronDown, ChevronRight } from 'lucide-react';
import { Fragment } from 'react';
import type { ReconcileRow } from '../../core/rpc/contract/reconcile';
import { useAdminLanguage, useAdminTexts } from '../i18n/AdminMessages';
import { formatDollars } from '../i18n/format';
import { shortTime } from '../orders/format';
import { CHANNELS, STATUSES } from './ReconcileFilters';
import { ReconcileDetail } from './ReconcileDetail';

export const HEADER_KEYS = [
  'reconcileColOrder',
  'reconcileColProduct',
  'reconcileColChannel',
  'reconcileColStatus',
  'reconcileColSell',
  'reconcileColCost',
  'reconcileColProfit',
  'reconcileColProcure',
  'reconcileColTime',
] as const;

const SPAN = HEADER_KEYS.length + 1;
const cell = 'px-3 py-2 align-top';
const known = (list: readonly string[], value: string) => list.includes(value);
const money = (value: number | null | undefined) => (value == null ? '—' : formatDollars(value));

function Row({
  item,
  open,
  onToggle,
}: {
  item: ReconcileRow;
  open: boolean;
  onToggle: () => void;
}) {
  const t = useAdminTexts();
  const language = useAdminLanguage();
  const topUp = item.paymentType === 'onchain' || item.paymentType === 'nowpayments';
  const profit = item.profitUsd;
  const tone =
    profit == null || profit === 0
      ? ''
      : profit > 0
        ? 'text-green-700 dark:text-green-400'
        : 'text-red-700 dark:text-red-400';
  return (
    <tr
      data-reconcile={item.id}
      onClick={onToggle}
      className="cursor-pointer border-t border-[var(--border)] hover:bg-black/[0.02] dark:hover:bg-white/[0.03]"
    >
      <td className={cell}>
        <button
          type="button"
          aria-expanded={open}
          aria-label={t(open ? 'reconcileCollapseRow' : 'reconcileExpandRow')}
          onClick={(event) => {
            event.stopPropagation();
            onToggle();
          }}
          className="rounded p-1 focus-visible:outline-2 focus-visible:outline-[var(--accent)]"
        >
          {open ? <ChevronDown aria-hidden size={14} /> : <ChevronRight aria-hidden size={14} />}
        </button>
      </td>
      <td className={cell}>
        <div className="font-mono text-xs">{item.orderId}</div>
        <div className="text-xs break-all text-[var(--muted)]">{item.email}</div>
      </td>
      <td className={cell}>
        <div>{item.productTitle || '—'}</div>
        <div className="text-xs text-[var(--muted)]">{`×${item.num}`}</div>
      </td>
      <td className={cell}>
        {known(CHANNELS, item.paymentType) ? t(`reconcileChannel_${item.paymentType}`) : '—'}
        {topUp && (
          <span className="ml-1 rounded-full border border-[var(--border)] px-1.5 text-xs">
            {t('reconcileRechargeTag')}
          </span>
        )}
      </td>
      <td className={cell}>
        {known(STATUSES, item.fulfillStatus) ? t(`reconcileStatus_${item.fulfillStatus}`) : '—'}
      </td>
      <td className={cell}>{formatDollars(item.sellUsd)}</td>
      <td className={cell}>{money(item.costUsd)}</td>
      <td className={`${cell} ${tone}`}>{money(profit)}</td>
      <td className={cell}>
        {item.costUsd != null ? (
          <>
            <div>{t('reconcileProcureBalance')}</div>
            {item.accsPlatformOrder && (
              <div className="font-mono text-xs text-[var(--muted)]">{`#${item.accsPlatformOrder}`}</div>
            )}
          </>
        ) : (
          t('reconcileNotProcured')
        )}
      </td>
      <td className={`${cell} whitespace-nowrap`}>{shortTime(item.createdAt, language)}</td>
    </tr>
  );
}

interface TableProps {
  items: ReconcileRow[];
  loading: boolean;
  open: ReadonlySet<number>;
  onToggle: (id: number) => void;
}

export function ReconcileTable({ items, loading, open, onToggle }: TableProps) {
  const t = useAdminTexts();
  return (
    <div className="relative overflow-x-auto rounded-xl border border-[var(--border)]">
      <table className="w-full min-w-[1000px] text-left text-sm">
        <thead className="bg-black/[0.03] text-xs text-[var(--foreground)] dark:bg-white/[0.04]">
          <tr>
            <th scope="col" className="w-8 px-3 py-2">
              <span className="sr-only">{t('reconcileExpandRow')}</span>
            </th>
            {HEADER_KEYS.map((key) => (
              <th key={key} scope="col" className="px-3 py-2 font-medium">
                {t(key)}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {items.map((item) => (
            <Fragment key={item.id}>
              <Row item={item} open={open.has(item.id)} onToggle={() => onToggle(item.id)} />
              {open.has(item.id) && (
                <tr className="bg-black/[0.02] dark:bg-white/[0.03]">
                  <td colSpan={SPAN} className="px-4 py-3">
                    <ReconcileDetail id={item.id} />
                  </td>
                </tr>
              )}
            </Fragment>
          ))}
        </tbody>
      </table>
      {!loading && items.length === 0 && (
        <p className="px-3 py-8 text-center text-sm text-[var(--muted)]">{t('reconcileEmpty')}</p>
      )}
      {loading && (
        <div aria-busy="true" className="space-y-3 bg-[var(--surface)] p-3">
          {Array.from({ length: 5 }, (_, i) => (
            <div key={i} className="h-4 animate-pulse rounded bg-black/10 dark:bg-white/10" />
          ))}
        </div>
      )}
    </div>
  );
}
