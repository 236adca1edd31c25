import { Megaphone, Search } from 'lucide-react';
import { lazy, Suspense, useEffect, useState } from 'react';
import { useTexts } from '../../core/i18n/LocaleProvider';
import type { PlatformChoice } from './choices';
import { filterButtonClass } from './menuStyles';
import { claimDailyNotice, markNoticeSeen } from './notice';
import type { PlatformOption, StockFilter } from './pipeline';
import { PlatformFilterMenu } from './PlatformFilterMenu';
import { StockFilterMenu } from './StockFilterMenu';

// The notice shows at most once a day: its dialog is a chunk of its own, fetched when it opens.
const NoticeDialog = lazy(() =>
  import('./NoticeDialog').then((module) => ({ default: module.NoticeDialog })),
);

export interface FilterBarProps {
  auditMode: boolean;
  options: readonly PlatformOption[];
  platform: PlatformChoice;
  onPlatformChange: (next: PlatformChoice) => void;
  stock: StockFilter;
  onStockChange: (next: StockFilter) => void;
  search: string;
  onSearchChange: (text: string) => void;
  total: number;
  filtered: number;
}

/** Search field used by both layouts. */
export function SearchField({ value, onChange }: { value: string; onChange: (t: string) => void }) {
  const t = useTexts('home');
  const placeholder = t('searchPlaceholder');
  return (
    <label className="relative flex min-w-[12rem] flex-1 items-center">
      <Search aria-hidden size={16} className="pointer-events-none absolute left-3 text-muted" />
      <input
        type="search"
        value={value}
        onChange={(event) => onChange(event.target.value)}
        placeholder={placeholder}
        aria-label={placeholder}
        className="h-10 w-full min-w-0 rounded-xl border border-border bg-surface pr-3 pl-9 text-sm text-foreground shadow-sm placeholder:text-muted focus-visible:outline-2 focus-visible:outline-offset-1 focus-visible:outline-accent"
      />
    </label>
  );
}

/**
 * The filter row of the browser and the desktop host. Its first appearance of the day opens the
 * ordering notice by itself.
 */
export function FilterBar(props: FilterBarProps) {
  const { auditMode, options, platform, stock, search, total, filtered } = props;
  const t = useTexts('home');
  const [noticeOpen, setNoticeOpen] = useState(false);
  // Once loaded, the dialog stays mounted so that it can play its closing transition.
  const [noticeLoaded, setNoticeLoaded] = useState(false);
  if (noticeOpen && !noticeLoaded) setNoticeLoaded(true);

  useEffect(() => {
    // Reading storage belongs after mount; the claim records today, so this opens once a day.
    // eslint-disable-next-line react-hooks/set-state-in-effect
    if (claimDailyNotice()) setNoticeOpen(true);
  }, []);

  const openNotice = () => {
    markNoticeSeen();
    setNoticeOpen(true);
  };

  return (
    <div className="flex flex-wrap items-center gap-2 lg:flex-nowrap">
      {!auditMode && options.length > 0 && (
        <PlatformFilterMenu options={options} value={platform} onChange={props.onPlatformChange} />
      )}
      {!auditMode && <StockFilterMenu value={stock} onChange={props.onStockChange} />}
      <button type="button" onClick={openNotice} className={filterButtonClass}>
        <Megaphone aria-hidden size={15} className="text-amber-700 dark:text-amber-400" />
        {t('buyNotice')}
      </button>
      <SearchField value={search} onChange={props.onSearchChange} />
      <p role="status" className="shrink-0 text-xs text-muted tabular-nums sm:text-sm">
        {t('totalCount', { total, filtered })}
      </p>
      {noticeLoaded && (
        <Suspense fallback={null}>
          <NoticeDialog open={noticeOpen} onOpenChange={setNoticeOpen} />
        </Suspense>
      )}
    </div>
  );
}
