import type { SalesDashboard } from '../../core/rpc/contract/orders';
import { useAdminLanguage, useAdminTexts } from '../i18n/AdminMessages';
import { SHOP_TIME_ZONE, useAdminFormat } from '../i18n/format';
import { Card, cellClass, headCellClass, mutedClass, PulseRows, tableClass } from './parts';

type Buyer = SalesDashboard['topBuyers'][number];

const MONTH_DAY = {
  zh: new Intl.DateTimeFormat('zh-CN', {
    timeZone: SHOP_TIME_ZONE,
    month: '2-digit',
    day: '2-digit',
  }),
  en: new Intl.DateTimeFormat('en-US', {
    timeZone: SHOP_TIME_ZONE,
    month: '2-digit',
    day: '2-digit',
  }),
};

function monthDay(value: Buyer['lastAt'], language: 'zh' | 'en'): string {
  const date = value instanceof Date ? value : new Date(value);
  return Number.isNaN(date.getTime()) ? '' : MONTH_DAY[language].format(date);
}

export function TopBuyersCard({ buyers, busy }: { buyers: Buyer[] | undefined; busy: boolean }) {
  const t = useAdminTexts();
  const f = useAdminFormat();
  const language = useAdminLanguage();
  const aside = buyers && (
    <span className={`text-xs tabular-nums ${mutedClass}`}>{buyers.length}</span>
  );
  return (
    <Card labelledBy="sales-top-buyers" title={t('salesTopBuyers')} aside={aside}>
      {!buyers ? (
        <PulseRows count={5} busy={busy} />
      ) : buyers.length === 0 ? (
        <p className={`text-sm ${mutedClass}`}>{t('salesEmpty')}</p>
      ) : (
        <table className={`${tableClass} table-fixed`}>
          <thead>
            <tr>
              <th className={headCellClass}>{t('salesColEmail')}</th>
              <th className={`${headCellClass} w-12 text-right`}>{t('salesColOrders')}</th>
              <th className={`${headCellClass} w-20 text-right`}>{t('salesColAmount')}</th>
              <th className={`${headCellClass} w-14 text-right`}>{t('salesColLast')}</th>
            </tr>
          </thead>
          <tbody>
            {buyers.map((buyer, i) => (
              <tr key={buyer.email}>
                <td className={`${cellClass} max-w-0 truncate`}>
                  <span className={`mr-1.5 ${mutedClass}`}>{i + 1}</span>
                  {buyer.email}
                </td>
                <td className={`${cellClass} text-right`}>{f.count(buyer.orders)}</td>
                <td className={`${cellClass} text-right`}>{f.yuan(buyer.cny)}</td>
                <td className={`${cellClass} text-right`}>{monthDay(buyer.lastAt, language)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </Card>
  );
}
