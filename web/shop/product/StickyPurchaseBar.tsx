import { useCountBottomBar } from '../../core/chrome/bottomBarCounter';
import { useTexts } from '../../core/i18n/LocaleProvider';
import { usePlatform } from '../../core/platform';
import { Spinner } from './Spinner';

export interface StickyPurchaseBarProps {
  /** What is being bought; without it the bar reads "Total". */
  context?: string | null;
  /** The total, already formatted in the form's price display. */
  total: string;
  submitLabel: string;
  disabled: boolean;
  busy: boolean;
  onSubmit: () => void;
}

/**
 * The mobile shell's purchase bar, fixed at the bottom of the window. While it shows it counts
 * itself as a bottom bar, which hides the tab bar, and leaves a spacer so nothing sits under it.
 */
export function StickyPurchaseBar(props: StickyPurchaseBarProps) {
  const { isMobileApp } = usePlatform();
  useCountBottomBar(isMobileApp);
  if (!isMobileApp) return null;
  return <PurchaseBar {...props} />;
}

function PurchaseBar({
  context,
  total,
  submitLabel,
  disabled,
  busy,
  onSubmit,
}: StickyPurchaseBarProps) {
  const t = useTexts('buy');
  return (
    <>
      <div aria-hidden="true" className="h-[calc(4.5rem+var(--safe-bottom))]" />
      <div
        data-testid="sticky-purchase-bar"
        className="fixed inset-x-0 bottom-0 z-40 border-t border-border bg-surface/95 px-4 pt-2.5 pb-[calc(0.625rem+var(--safe-bottom))] backdrop-blur"
      >
        <div className="flex items-center gap-3">
          <div className="min-w-0 flex-1">
            <div className="truncate text-xs text-muted">{context || t('totalLabel')}</div>
            <div className="text-lg font-semibold tabular-nums text-amber-700 dark:text-amber-400">
              {total}
            </div>
          </div>
          <button
            type="button"
            onClick={onSubmit}
            disabled={disabled || busy}
            aria-busy={busy}
            className="flex min-h-11 items-center gap-2 rounded-xl bg-emerald-700 px-5 text-sm font-semibold text-white disabled:opacity-50 dark:bg-emerald-500 dark:text-emerald-950"
          >
            {busy && <Spinner />}
            {submitLabel}
          </button>
        </div>
      </div>
    </>
  );
}
