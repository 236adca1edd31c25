import { ChevronDown, ChevronRight } from 'lucide-react';
import type { AdminOrderRow, ReissueRecord } from '../../core/rpc/contract/orders';
import { accentTextClass } from '../../core/chrome/sidebarStyles';
import { useAdminLanguage, useAdminTexts } from '../i18n/AdminMessages';
import { secondaryButtonClass } from '../ui/styles';
import { orderAmount, orderStatusLabel, orderTime, reissueSourceLabel } from './format';

const COLUMNS = [
  'aftersalesColOrderId',
  'aftersalesColEmail',
  'aftersalesColProduct',
  'aftersalesColSubcategory',
  'aftersalesColQty',
  'aftersalesColAmount',
  'aftersalesColStatus',
  'aftersalesColTime',
  'aftersalesColAction',
] as const;

const cell = 'px-3 py-2 align-top';
const smallButton = `${secondaryButtonClass} h-8 px-3 text-xs`;

function ReissueLine({ record }: { record: ReissueRecord }) {
  const t = useAdminTexts();
  const language = useAdminLanguage();
  const failed = record.status !== 'delivered';
  const extras: string[] = [];
  if (record.reissue_order_id) {
    extras.push(`· ${record.reissue_order_id}${record.accs_note ? ` · ${record.accs_note}` : ''}`);
  }
  if (record.note) extras.push(`· ${t('aftersalesRecNote')}:${record.note}`);
  if (failed && record.error) extras.push(`· ${record.error}`);
  return (
    <tr className="bg-black/[0.02] text-xs dark:bg-white/[0.03]" data-reissue={record.id}>
      <td colSpan={COLUMNS.length} className="px-3 py-2">
        <div className="flex flex-wrap items-center gap-x-2 gap-y-1">
          <span>{`↳ ${t('aftersalesChildReissue')}`}</span>
          <span
            className={
              failed
                ? 'font-medium text-red-700 dark:text-red-400'
                : 'font-medium text-green-700 dark:text-green-400'
            }
          >
            {t(failed ? 'aftersalesRecFailed' : 'aftersalesRecDelivered')}
          </span>
          <span>{`×${record.num}`}</span>
          <span>{reissueSourceLabel(record.source, language)}</span>
          <span>{orderTime(record.created_at, language)}</span>
          <span>{record.operator}</span>
          {extras.map((text) => (
            <span key={text} className="break-all">
              {text}
            </span>
          ))}
        </div>
        {!failed && record.kami?.trim() && (
          <details className="mt-1">
            <summary className="cursor-pointer">{t('aftersalesRecKami')}</summary>
            <pre className="mt-1 rounded bg-black/5 p-2 whitespace-pre-wrap dark:bg-white/10">
              {record.kami}
            </pre>
          </details>
        )}
      </td>
    </tr>
  );
}

interface TableProps {
  rows: AdminOrderRow[];
  expanded: ReadonlySet<string>;
  onToggle: (orderId: string) => void;
  onReissue: (order: AdminOrderRow) => void;
  onResend: (order: AdminOrderRow) => void;
  placeholders: boolean;
}

export function OrderTable({
  rows,
  expanded,
  onToggle,
  onReissue,
  onResend,
  placeholders,
}: TableProps) {
  const t = useAdminTexts();
  const language = useAdminLanguage();
  return (
    <div className="overflow-x-auto rounded-xl border border-[var(--border)]">
      <table className="w-full min-w-[960px] text-left text-sm">
        <thead className="bg-black/[0.03] text-xs text-[var(--foreground)] dark:bg-white/[0.04]">
          <tr>
            {COLUMNS.map((key) => (
              <th key={key} scope="col" className="px-3 py-2 font-medium">
                {t(key)}
              </th>
            ))}
          </tr>
        </thead>
        <tbody aria-busy={placeholders}>
          {placeholders
            ? Array.from({ length: 5 }, (_, i) => (
                <tr key={i} aria-hidden>
                  <td colSpan={COLUMNS.length} className="px-3 py-3">
                    <div className="h-4 animate-pulse rounded bg-black/10 dark:bg-white/10" />
                  </td>
                </tr>
              ))
            : rows.map((order) => {
                const open = expanded.has(order.orderId);
                return [
                  <tr
                    key={order.orderId}
                    data-order={order.orderId}
                    className="border-t border-[var(--border)]"
                  >
                    <td className={`${cell} font-mono text-xs`}>
                      <div>{order.orderId}</div>
                      {order.records.length > 0 && (
                        <button
                          type="button"
                          aria-expanded={open}
                          onClick={() => onToggle(order.orderId)}
                          className={`mt-1 inline-flex items-center gap-1 rounded text-xs ${accentTextClass} underline-offset-2 hover:underline focus-visible:outline-2 focus-visible:outline-[var(--accent)]`}
                        >
                          {open ? (
                            <ChevronDown aria-hidden size={12} />
                          ) : (
                            <ChevronRight aria-hidden size={12} />
                          )}
                          {t('aftersalesReissueToggle', { count: order.records.length })}
                        </button>
                      )}
                    </td>
                    <td className={`${cell} break-all`}>{order.email}</td>
                    <td className={cell}>{order.productTitle}</td>
                    <td className={cell}>{order.subcategory || '—'}</td>
                    <td className={cell}>{order.num}</td>
                    <td className={cell}>{orderAmount(order.paymentUsd, order.price)}</td>
                    <td className={cell}>{orderStatusLabel(order.status, language)}</td>
                    <td className={`${cell} whitespace-nowrap`}>
                      {orderTime(order.createdAt, language)}
                    </td>
                    <td className={cell}>
                      <div className="flex gap-2">
                        <button
                          type="button"
                          className={smallButton}
                          onClick={() => onReissue(order)}
                        >
                          {t('aftersalesReissueBtn')}
                        </button>
                        <button
                          type="button"
                          className={smallButton}
                          onClick={() => onResend(order)}
                        >
                          {t('aftersalesResendKamiBtn')}
                        </button>
                      </div>
                    </td>
                  </tr>,
                  ...(open
                    ? order.records.map((record) => (
                        <ReissueLine key={`r${record.id}`} record={record} />
                      ))
                    : []),
                ];
              })}
        </tbody>
      </table>
      {!placeholders && rows.length === 0 && (
        <p className="px-3 py-8 text-center text-sm text-[var(--muted)]">{t('aftersalesEmpty')}</p>
      )}
    </div>
  );
}
