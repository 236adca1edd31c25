import { useAdminTexts } from '../i18n/AdminMessages';
import { formatYuan } from '../i18n/format';
import { Card, mutedClass, PulseRows } from './parts';
import { breakdownRows, type BreakdownItem } from './rules';

const oneDecimal = (share: number) => `${share.toFixed(1)}%`;

/** Shares of the window's revenue: one stacked bar, then the items with their figures. */
export function BreakdownCard({
  id,
  title,
  items,
  busy,
}: {
  id: string;
  title: string;
  /** undefined while there is no answer yet. */
  items: BreakdownItem[] | undefined;
  busy: boolean;
}) {
  const t = useAdminTexts();
  const rows = items ? breakdownRows(items) : [];
  const aside =
    rows.length > 0 ? (
      <span className={`text-xs ${mutedClass}`}>
        {t('salesShare')} · {rows.length}
      </span>
    ) : undefined;
  return (
    <Card labelledBy={id} title={title} aside={aside}>
      {!items ? (
        <PulseRows count={4} busy={busy} />
      ) : rows.length === 0 ? (
        <p className={`text-sm ${mutedClass}`}>{t('salesEmpty')}</p>
      ) : (
        <>
          <div
            className="mb-3 flex h-3 w-full overflow-hidden rounded-full"
            data-testid="share-bar"
          >
            {rows.map((row) => (
              <span
                key={row.key}
                title={`${row.label}: ${formatYuan(row.value)} (${oneDecimal(row.share)})`}
                style={{ width: `${row.width}%`, backgroundColor: row.colour }}
                className="h-full shrink-0"
              />
            ))}
          </div>
          <ul className="flex flex-col gap-2">
            {rows.map((row) => (
              <li key={row.key} className="flex items-center gap-2 text-sm">
                <span
                  aria-hidden
                  className="h-2.5 w-2.5 shrink-0 rounded-full"
                  style={{ backgroundColor: row.colour }}
                />
                <span className="min-w-0 flex-1">
                  <span className="block truncate">{row.label}</span>
                  <span className={`block text-xs ${mutedClass}`}>{row.hint}</span>
                </span>
                <span className="text-right tabular-nums">
                  <span className="block">{formatYuan(row.value)}</span>
                  <span className={`block text-xs ${mutedClass}`}>{oneDecimal(row.share)}</span>
                </span>
              </li>
            ))}
          </ul>
        </>
      )}
    </Card>
  );
}
