import { useLocale } from '../../core/i18n/LocaleProvider';
import { zhOrEn } from './choices';
import { SearchField } from './FilterBar';
import type { PlatformOption } from './pipeline';

interface MobileFiltersProps {
  showChips: boolean;
  options: readonly PlatformOption[];
  platform: string;
  /** Picks a platform ("all" for every one); the type filter is cleared with it. */
  onPlatformChange: (platform: string) => void;
  search: string;
  onSearchChange: (text: string) => void;
}

const chipClass =
  'shrink-0 rounded-full border px-3 py-1 text-sm whitespace-nowrap transition-colors ' +
  'focus-visible:outline-2 focus-visible:outline-offset-1 focus-visible:outline-accent';

/** The mobile app's filters: a search field and a scrolling row of platform chips. */
export function MobileFilters(props: MobileFiltersProps) {
  const { locale } = useLocale();
  const chips = [
    { code: 'all', label: zhOrEn(locale, '全部', 'All') },
    ...props.options.map((option) => ({ code: option.code, label: option.label })),
  ];
  return (
    <div className="flex flex-col gap-3">
      <SearchField value={props.search} onChange={props.onSearchChange} />
      {props.showChips && (
        <div className="-mx-1 flex gap-2 overflow-x-auto px-1 pb-1">
          {chips.map((chip) => {
            const active = props.platform === chip.code;
            return (
              <button
                key={chip.code}
                type="button"
                aria-pressed={active}
                onClick={() => props.onPlatformChange(chip.code)}
                className={
                  chipClass +
                  (active
                    ? ' border-transparent bg-amber-600 text-white dark:bg-amber-500 dark:text-slate-950'
                    : ' border-border bg-surface text-foreground')
                }
              >
                {chip.label}
              </button>
            );
          })}
        </div>
      )}
    </div>
  );
}
