import { useState } from 'react';
import { keepPreviousData } from '@tanstack/react-query';
import { Loader2 } from 'lucide-react';
import { rpc } from '../../core/rpc/hooks';
import { useAdminTexts } from '../i18n/AdminMessages';
import { useAdminFormat } from '../i18n/format';
import { Card, cellClass, headCellClass, mutedClass, Pulse, tableClass } from '../sales/parts';
import { groupRuns, HISTORY_LIMIT, pagerItems } from './rules';
import { RunRows } from './RunRows';

const pageButtonClass =
  'h-8 min-w-8 rounded-md px-2 text-xs tabular-nums focus-visible:outline-2 focus-visible:outline-[var(--accent)]';

function Pager({
  page,
  pages,
  busy,
  onPage,
}: {
  page: number;
  pages: number;
  busy: boolean;
  onPage: (page: number) => void;
}) {
  const t = useAdminTexts();
  return (
    <nav aria-label={t('agentUsagePages')} className="mt-3 flex flex-wrap items-center gap-2">
      <span className={`text-xs ${mutedClass}`}>
        {t('agentUsagePageTotal', { page: page + 1, total: pages })}
      </span>
      {busy && (
        <Loader2
          role="img"
          aria-label={t('agentUsageLoading')}
          size={14}
          className="animate-spin"
        />
      )}
      <span className="ml-auto flex flex-wrap gap-1">
        {pagerItems(page, pages).map((item) =>
          typeof item === 'number' ? (
            <button
              key={item}
              type="button"
              aria-label={t('agentUsagePage', { page: item + 1 })}
              aria-current={item === page ? 'page' : undefined}
              onClick={() => onPage(item)}
              className={`${pageButtonClass} ${
                item === page
                  ? 'bg-slate-900 text-white dark:bg-slate-100 dark:text-slate-900'
                  : 'text-[var(--foreground)] hover:bg-black/5 dark:hover:bg-white/10'
              }`}
            >
              {item + 1}
            </button>
          ) : (
            <span key={item} aria-hidden className={`px-1 text-xs leading-8 ${mutedClass}`}>
              …
            </span>
          ),
        )}
      </span>
    </nav>
  );
}

/** The logged calls, a page at a time, gathered into runs. */
export function UsageHistory({ page, onPage }: { page: number; onPage: (page: number) => void }) {
  const t = useAdminTexts();
  const f = useAdminFormat();
  const [open, setOpen] = useState<ReadonlySet<string>>(new Set());
  const history = rpc.settings.getUsageHistory.useQuery(
    { page, limit: HISTORY_LIMIT },
    { placeholderData: keepPreviousData },
  );
  const data = history.data;
  const groups = data ? groupRuns(data.logs) : [];
  const pages = data ? Math.ceil(data.total / HISTORY_LIMIT) : 0;
  const turning = history.isFetching && (history.isPlaceholderData || !data);
  const toggle = (key: string) =>
    setOpen((now) => {
      const next = new Set(now);
      if (!next.delete(key)) next.add(key);
      return next;
    });

  const title = (
    <>
      {t('agentUsageHistory')}
      {data && <span className={`ml-2 font-normal ${mutedClass}`}>({f.count(data.total)})</span>}
    </>
  );
  const heads = [
    'agentUsageStatus',
    'agentUsageTask',
    'agentUsageSourceIp',
    'agentUsageModel',
    'agentUsageTotalTokens',
  ];
  let rows;
  if (!data) {
    rows = Array.from({ length: 3 }, (_, i) => (
      <tr key={i} data-testid="usage-placeholder-row">
        <td colSpan={6} className={cellClass}>
          <Pulse className="h-6 w-full" />
        </td>
      </tr>
    ));
  } else {
    rows = groups.map((group) => (
      <RunRows
        key={group.key}
        group={group}
        expanded={open.has(group.key)}
        onToggle={() => toggle(group.key)}
      />
    ));
  }
  return (
    <Card labelledBy="usage-history" title={title}>
      {(data ? data.logs.length === 0 : history.isError) ? (
        <p className={`py-8 text-center text-sm ${mutedClass}`}>{t('agentUsageEmpty')}</p>
      ) : (
        <div className="overflow-x-auto" aria-busy={turning}>
          <table className={tableClass} aria-labelledby="usage-history">
            <thead>
              <tr>
                {heads.map((key) => (
                  <th key={key} scope="col" className={headCellClass}>
                    {t(key)}
                  </th>
                ))}
                <th scope="col" className={headCellClass}>
                  {t('agentUsageDuration')} / {t('agentUsageCost')}
                </th>
              </tr>
            </thead>
            <tbody>{rows}</tbody>
          </table>
        </div>
      )}
      {pages > 1 && <Pager page={page} pages={pages} busy={turning} onPage={onPage} />}
    </Card>
  );
}
