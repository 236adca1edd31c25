import { useState } from 'react';
import { CalendarDays } from 'lucide-react';
import { Popover } from 'radix-ui';
import { rpc } from '../../core/rpc/hooks';
import type { UsageDay, UsageStats } from '../../core/rpc/contract/settings';
import { useAdminTexts } from '../i18n/AdminMessages';
import { useAdminFormat } from '../i18n/format';
import { Card, mutedClass, Pulse, upClass } from '../sales/parts';
import { secondaryButtonClass } from '../ui/styles';
import { cacheHitRate, formatCost, formatTokens, share, type YearMonth } from './rules';
import { costLine } from './UsageFigures';
import { UsageCalendar } from './UsageCalendar';

/** The day's status line: no calls, some failed, or all succeeded. */
function statusLine(day: UsageDay, t: ReturnType<typeof useAdminTexts>) {
  if (day.totalCalls === 0) return { text: t('agentUsageDayNoRecord'), className: mutedClass };
  const failed = day.totalCalls - day.successCalls;
  return failed > 0
    ? {
        text: t('agentUsageDayFailCount', { count: failed }),
        className: 'text-red-700 dark:text-red-400',
      }
    : { text: t('agentUsageDayAllSuccess'), className: upClass };
}

/**
 * The day's cost. The per-currency figures of the statistics are today's, so they stand only for
 * today; any other day shows its own total, marked with the shop's one currency when it has one.
 */
function dayCost(day: UsageDay, isToday: boolean, stats: UsageStats | undefined): string {
  const currencies = stats?.costByCurrency;
  if (isToday && currencies?.length) return costLine(currencies, 'dayCost', day.cost, '+');
  return formatCost(day.cost, currencies?.length === 1 ? currencies[0].currency : undefined);
}

function DayFigures({
  day,
  isToday,
  stats,
}: {
  day: UsageDay;
  isToday: boolean;
  stats?: UsageStats;
}) {
  const t = useAdminTexts();
  const f = useAdminFormat();
  const status = statusLine(day, t);
  const rate = share(day.successCalls, day.totalCalls);
  const allGood = day.totalCalls > 0 && day.successCalls === day.totalCalls;
  const tiles = [
    { label: t('agentUsageProviderCalls'), value: f.count(day.totalCalls), good: false },
    {
      label: t('agentUsageDaySuccessRate'),
      value: rate === null ? '—' : `${rate}%`,
      good: allGood,
    },
    { label: t('agentUsageProviderCost'), value: dayCost(day, isToday, stats), good: false },
  ];
  const lines = [
    { label: 'Token', value: formatTokens(day.totalTokens) },
    {
      label: t('agentUsageDayCacheHit'),
      value: day.totalTokens > 0 ? `${cacheHitRate(day.cacheReadTokens, day.totalTokens)}%` : '—',
    },
    { label: t('agentUsageDayCacheWrite'), value: formatTokens(day.cacheWriteTokens) },
  ];
  return (
    <>
      <p className={`text-sm ${status.className}`} data-testid="usage-day-status">
        {status.text}
      </p>
      <dl className="mt-3 grid grid-cols-3 gap-2" data-testid="usage-day-tiles">
        {tiles.map((tile) => (
          <div key={tile.label} className="rounded-lg border border-[var(--border)] p-2">
            <dt className={`text-xs ${mutedClass}`}>{tile.label}</dt>
            <dd
              className={`text-base font-semibold tabular-nums ${tile.good ? upClass : 'text-[var(--foreground)]'}`}
            >
              {tile.value}
            </dd>
          </div>
        ))}
      </dl>
      <dl className="mt-3 flex flex-col gap-1 text-sm" data-testid="usage-day-lines">
        {lines.map((line) => (
          <div key={line.label} className="flex justify-between">
            <dt className={mutedClass}>{line.label}</dt>
            <dd className="tabular-nums text-[var(--foreground)]">{line.value}</dd>
          </div>
        ))}
      </dl>
    </>
  );
}

/** One UTC day's calls, picked from a month calendar. */
export function UsageDayCard({
  day,
  onDay,
  month,
  onMonth,
  today,
  stats,
}: {
  day: string;
  onDay: (date: string) => void;
  month: YearMonth;
  onMonth: (month: YearMonth) => void;
  today: string;
  stats: UsageStats | undefined;
}) {
  const t = useAdminTexts();
  const [open, setOpen] = useState(false);
  const answer = rpc.settings.getUsageDay.useQuery({ date: day });
  const picker = (
    <Popover.Root open={open} onOpenChange={setOpen}>
      <Popover.Trigger asChild>
        <button type="button" className={`${secondaryButtonClass} h-8 px-3 text-xs`}>
          <CalendarDays aria-hidden size={14} />
          {t('agentUsagePickDate')}
        </button>
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content
          align="end"
          sideOffset={6}
          aria-label={t('agentUsagePickDate')}
          className="z-50 rounded-xl border border-[var(--border)] bg-[var(--surface)] p-3 shadow-lg"
        >
          <UsageCalendar
            month={month}
            onMonth={onMonth}
            selected={day}
            thisYear={Number(today.slice(0, 4))}
            onPick={(date) => {
              onDay(date);
              setOpen(false);
            }}
          />
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
  return (
    <Card labelledBy="usage-day" title={<time dateTime={day}>{day}</time>} aside={picker}>
      {answer.data ? (
        <DayFigures day={answer.data} isToday={day === today} stats={stats} />
      ) : (
        <div aria-busy={answer.isFetching} className="flex flex-col gap-2">
          <Pulse className="h-5 w-1/2" />
          <Pulse className="h-14 w-full" />
        </div>
      )}
    </Card>
  );
}
