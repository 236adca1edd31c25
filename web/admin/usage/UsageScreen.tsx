import { useState } from 'react';
import { RefreshCw } from 'lucide-react';
import { rpc, useRpcUtils } from '../../core/rpc/hooks';
import { useAdminTexts } from '../i18n/AdminMessages';
import { mutedClass, Pulse } from '../sales/parts';
import { secondaryButtonClass } from '../ui/styles';
import { monthOf, utcDay, type YearMonth } from './rules';
import { UsageDayCard } from './UsageDayCard';
import { UsageBreakdowns, UsageTiles } from './UsageFigures';
import { UsageHistory } from './UsageHistory';
import { UsageTrend } from './UsageTrend';

function SkeletonPage() {
  return (
    <div aria-busy="true" className="flex flex-col gap-4" data-testid="usage-skeleton">
      <div className="grid grid-cols-2 gap-3 lg:grid-cols-4">
        {Array.from({ length: 4 }, (_, i) => (
          <Pulse key={i} className="h-20 w-full" />
        ))}
      </div>
      <Pulse className="h-64 w-full" />
      <Pulse className="h-48 w-full" />
    </div>
  );
}

/** What the shop's calls to language models have used and cost, by day, hour and run. */
export default function UsageScreen() {
  const t = useAdminTexts();
  const utils = useRpcUtils();
  // The service counts days and hours in UTC, so "today" is the UTC day.
  const [now, setNow] = useState(() => new Date());
  const today = utcDay(now);
  const [day, setDay] = useState(today);
  const [month, setMonth] = useState<YearMonth>(() => monthOf(now));
  const [page, setPage] = useState(0);
  const stats = rpc.settings.getUsageStats.useQuery();
  const refresh = () => {
    setNow(new Date());
    setPage(0);
    void utils.settings.getUsageStats.invalidate();
    void utils.settings.getUsageHistory.invalidate();
  };

  return (
    <div className="flex flex-col gap-4" data-panel="agent-usage">
      <header className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <h2 className="text-lg font-semibold text-[var(--foreground)]">{t('agentUsageTitle')}</h2>
          <p className={`text-sm ${mutedClass}`}>{t('agentUsageUtc')}</p>
        </div>
        <button
          type="button"
          className={`${secondaryButtonClass} h-8 px-3 text-xs`}
          onClick={refresh}
        >
          <RefreshCw
            aria-hidden
            size={14}
            className={stats.isFetching ? 'animate-spin' : undefined}
          />
          {t('agentUsageRefresh')}
        </button>
      </header>
      {stats.isPending && stats.isFetching ? (
        <SkeletonPage />
      ) : (
        <>
          <UsageTiles stats={stats.data} />
          {stats.data && <UsageBreakdowns stats={stats.data} />}
          <div className="grid gap-4 xl:grid-cols-[2fr_1fr]">
            <UsageTrend now={now} />
            <UsageDayCard
              day={day}
              onDay={setDay}
              month={month}
              onMonth={setMonth}
              today={today}
              stats={stats.data}
            />
          </div>
          <UsageHistory page={page} onPage={setPage} />
        </>
      )}
    </div>
  );
}
