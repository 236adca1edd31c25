import { useEffect, useRef } from 'react';
import { rpc } from '../../core/rpc/hooks';
import { useAdminTexts } from '../i18n/AdminMessages';
import { useAdminFormat } from '../i18n/format';
import {
  Card,
  cellClass,
  headCellClass,
  mutedClass,
  PulseRows,
  secondaryButtonSmall,
  tableClass,
} from './parts';

/** One shop day opened from the trend: its four figures and its paid orders. */
export function DayDetailCard({ date, onClose }: { date: string; onClose: () => void }) {
  const t = useAdminTexts();
  const f = useAdminFormat();
  const day = rpc.orders.salesByDay.useQuery({ date });
  const data = day.data;
  const frame = useRef<HTMLDivElement>(null);
  // The card opens below the fold; bring it in view each time another day is opened.
  useEffect(
    () => frame.current?.scrollIntoView?.({ block: 'nearest', behavior: 'smooth' }),
    [date],
  );
  const close = (
    <button type="button" onClick={onClose} className={secondaryButtonSmall}>
      {t('salesDayClose')}
    </button>
  );
  const figures: Array<[string, string]> = data
    ? [
        [t('salesDayRevenue'), f.yuan(data.overview.cny)],
        [t('salesKpiOrders'), f.count(data.overview.orders)],
        [t('salesKpiAvg'), f.yuanCents(data.overview.avgCny)],
        [t('salesKpiBuyers'), f.count(data.overview.buyers)],
      ]
    : [];
  return (
    <div ref={frame}>
      <Card labelledBy="sales-day" title={`📅 ${t('salesDayTitle', { date })}`} aside={close}>
        {!data ? (
          <PulseRows count={2} busy={day.isFetching} />
        ) : (
          <>
            <dl className="mb-3 grid grid-cols-2 gap-2 md:grid-cols-4">
              {figures.map(([label, value]) => (
                <div key={label} className="rounded-lg border border-[var(--border)] p-2">
                  <dt className={`text-xs ${mutedClass}`}>{label}</dt>
                  <dd className="text-base font-semibold tabular-nums">{value}</dd>
                </div>
              ))}
            </dl>
            {data.orders.length === 0 ? (
              <p className={`text-sm ${mutedClass}`}>{t('salesDayEmpty')}</p>
            ) : (
              <div className="overflow-x-auto">
                <table className={tableClass}>
                  <thead>
                    <tr>
                      <th className={headCellClass}>{t('salesColTime')}</th>
                      <th className={headCellClass}>{t('salesColProduct')}</th>
                      <th className={headCellClass}>{t('salesColEmail')}</th>
                      <th className={`${headCellClass} text-right`}>{t('salesColQty')}</th>
                      <th className={`${headCellClass} text-right`}>{t('salesColAmount')}</th>
                    </tr>
                  </thead>
                  <tbody>
                    {data.orders.map((order) => (
                      <tr key={order.orderId}>
                        <td className={cellClass}>{f.dateTime(order.createdAt).slice(11)}</td>
                        <td className={cellClass}>{order.title}</td>
                        <td className={cellClass}>{order.email}</td>
                        <td className={`${cellClass} text-right`}>{f.count(order.num)}</td>
                        <td className={`${cellClass} text-right`}>{f.yuan(order.cny)}</td>
                      </tr>
                    ))}
                  </tbody>
                </table>
              </div>
            )}
          </>
        )}
      </Card>
    </div>
  );
}
