import { useId, useMemo } from 'react';
import { ChevronLeft, ChevronRight } from 'lucide-react';
import { rpc } from '../../core/rpc/hooks';
import { useAdminLanguage, useAdminTexts } from '../i18n/AdminMessages';
import { mutedClass } from '../sales/parts';
import { monthCells, shiftMonth, type YearMonth } from './rules';

const LOCALE = { zh: 'zh-CN', en: 'en-US' } as const;

const iconButtonClass =
  'inline-flex h-8 w-8 items-center justify-center rounded-md text-[var(--foreground)] ' +
  'hover:bg-black/5 focus-visible:outline-2 focus-visible:outline-[var(--accent)] dark:hover:bg-white/10';
const selectClass =
  'h-8 rounded-md border border-[var(--border)] bg-[var(--background)] px-2 text-sm ' +
  'text-[var(--foreground)] focus-visible:outline-2 focus-visible:outline-[var(--accent)]';

/** Month and weekday names of the console's language; the calendar is a UTC one. */
function useNames() {
  const language = useAdminLanguage();
  return useMemo(() => {
    const month = new Intl.DateTimeFormat(LOCALE[language], { month: 'short', timeZone: 'UTC' });
    const weekday = new Intl.DateTimeFormat(LOCALE[language], {
      weekday: 'short',
      timeZone: 'UTC',
    });
    return {
      months: Array.from({ length: 12 }, (_, i) => month.format(Date.UTC(2000, i, 1))),
      // 2 January 2000 was a Sunday.
      weekdays: Array.from({ length: 7 }, (_, i) => weekday.format(Date.UTC(2000, 0, 2 + i))),
    };
  }, [language]);
}

/** A month of days to pick from; days with calls carry a dot. */
export function UsageCalendar({
  month,
  onMonth,
  selected,
  onPick,
  thisYear,
}: {
  month: YearMonth;
  onMonth: (month: YearMonth) => void;
  selected: string;
  onPick: (date: string) => void;
  thisYear: number;
}) {
  const t = useAdminTexts();
  const names = useNames();
  const yearId = useId();
  const monthId = useId();
  const summary = rpc.settings.getUsageCalendarSummary.useQuery(month);
  const calls = new Map((summary.data?.days ?? []).map((d) => [d.date, d.totalCalls]));
  const years = Array.from({ length: 5 }, (_, i) => thisYear - 2 + i);
  if (!years.includes(month.year)) years.push(month.year);
  years.sort((a, b) => a - b);

  return (
    <div className="flex w-72 flex-col gap-2">
      <div className="flex items-center gap-1">
        <button
          type="button"
          className={iconButtonClass}
          aria-label={t('agentUsagePrevMonth')}
          onClick={() => onMonth(shiftMonth(month, -1))}
        >
          <ChevronLeft aria-hidden size={16} />
        </button>
        <label htmlFor={yearId} className="sr-only">
          {t('agentUsageYear')}
        </label>
        <select
          id={yearId}
          className={`${selectClass} flex-1`}
          value={month.year}
          onChange={(e) => onMonth({ ...month, year: Number(e.target.value) })}
        >
          {years.map((y) => (
            <option key={y} value={y}>
              {y}
            </option>
          ))}
        </select>
        <label htmlFor={monthId} className="sr-only">
          {t('agentUsageMonth')}
        </label>
        <select
          id={monthId}
          className={`${selectClass} flex-1`}
          value={month.month}
          onChange={(e) => onMonth({ ...month, month: Number(e.target.value) })}
        >
          {names.months.map((name, i) => (
            <option key={name} value={i + 1}>
              {name}
            </option>
          ))}
        </select>
        <button
          type="button"
          className={iconButtonClass}
          aria-label={t('agentUsageNextMonth')}
          onClick={() => onMonth(shiftMonth(month, 1))}
        >
          <ChevronRight aria-hidden size={16} />
        </button>
      </div>
      <div className="grid grid-cols-7 gap-1 text-center text-xs" data-testid="usage-calendar">
        {names.weekdays.map((day) => (
          <span key={day} aria-hidden className={`py-1 ${mutedClass}`}>
            {day}
          </span>
        ))}
        {monthCells(month).map((date, i) => {
          if (!date) return <span key={`blank-${i}`} aria-hidden data-blank />;
          const count = calls.get(date) ?? 0;
          const chosen = date === selected;
          return (
            <button
              key={date}
              type="button"
              aria-pressed={chosen}
              aria-label={t('agentUsageDayCalls', { date, count })}
              onClick={() => onPick(date)}
              className={`relative h-8 rounded-md tabular-nums focus-visible:outline-2 focus-visible:outline-[var(--accent)] ${
                chosen
                  ? 'bg-slate-900 text-white dark:bg-slate-100 dark:text-slate-900'
                  : 'text-[var(--foreground)] hover:bg-black/5 dark:hover:bg-white/10'
              }`}
            >
              {Number(date.slice(8))}
              {count > 0 && !chosen && (
                <span
                  aria-hidden
                  data-testid="usage-day-dot"
                  className="absolute bottom-1 left-1/2 h-1 w-1 -translate-x-1/2 rounded-full bg-emerald-600 dark:bg-emerald-400"
                />
              )}
            </button>
          );
        })}
      </div>
    </div>
  );
}
