import { ShoppingBag } from 'lucide-react';
import { useEffect, useId, useRef } from 'react';
import { useLocale, useTexts } from '../../core/i18n/LocaleProvider';
import type { RecentPurchase } from '../../core/rpc/contract/orders';
import { rpc } from '../../core/rpc/hooks';
import { pickTitle } from '../common/localize';
import { prefersReducedMotion, stopAnimation } from '../common/motion';
import { buyerName, tickerCycleSeconds, tickerRow } from './ticker';

/** How many of the latest purchases the ticker shows. */
export const RECENT_PURCHASES = 20;

/** The latest purchases, for the ticker. */
export function useRecentPurchases() {
  return rpc.orders.recent.useQuery(RECENT_PURCHASES);
}

// The ticker's frame, shared with its placeholder so that both take exactly the same room.
const FRAME_CLASS = 'overflow-hidden rounded-2xl border border-border bg-surface shadow-sm';
const HEADER_CLASS =
  'flex items-center gap-1.5 border-b border-border px-4 py-2 text-sm font-semibold';
const ROW_CLASS = 'overflow-hidden py-2.5 motion-reduce:overflow-x-auto';
const BAR_CLASS = 'h-5 animate-pulse rounded bg-slate-200 dark:bg-slate-700';

function PurchaseText({ purchase }: { purchase: RecentPurchase }) {
  const { locale } = useLocale();
  const t = useTexts('home');
  return (
    <>
      <span className="font-medium text-foreground">{buyerName(purchase.email)}</span>{' '}
      {t('purchased')} <span className="tabular-nums">{purchase.num}</span> {t('count')}{' '}
      <span className="text-amber-800 dark:text-amber-300">
        {pickTitle(locale, purchase.product?.title, purchase.product?.title_en)}
      </span>
    </>
  );
}

/** Who bought what lately, as an endless strip that stops under the pointer. */
export function RecentOrdersTicker({ purchases }: { purchases: readonly RecentPurchase[] }) {
  const t = useTexts('home');
  const titleId = useId();
  const rowRef = useRef<HTMLUListElement>(null);
  const row = tickerRow(purchases);
  const seconds = tickerCycleSeconds(row.length);

  useEffect(() => {
    const element = rowRef.current;
    if (!element || typeof element.animate !== 'function' || prefersReducedMotion()) return;
    const animation = element.animate(
      [{ transform: 'translateX(0)' }, { transform: 'translateX(-50%)' }],
      { duration: seconds * 1000, iterations: Infinity, easing: 'linear' },
    );
    const pause = () => animation.pause();
    const play = () => animation.play();
    element.addEventListener('pointerenter', pause);
    element.addEventListener('pointerleave', play);
    return () => {
      element.removeEventListener('pointerenter', pause);
      element.removeEventListener('pointerleave', play);
      stopAnimation(animation);
    };
  }, [seconds]);

  return (
    <section aria-labelledby={titleId} className={FRAME_CLASS}>
      <h2 id={titleId} className={HEADER_CLASS}>
        <ShoppingBag aria-hidden size={15} className="text-amber-700 dark:text-amber-400" />
        {t('recentOrders')}
      </h2>
      {/* Screen readers get each purchase once; the moving strip repeats them. */}
      <ul className="sr-only">
        {purchases.map((purchase, index) => (
          <li key={index}>
            <PurchaseText purchase={purchase} />
          </li>
        ))}
      </ul>
      <div aria-hidden className={ROW_CLASS}>
        <ul ref={rowRef} data-ticker-row="" className="flex w-max gap-8 px-4 text-sm text-muted">
          {row.map((purchase, index) => (
            <li key={index} className="whitespace-nowrap">
              <PurchaseText purchase={purchase} />
            </li>
          ))}
        </ul>
      </div>
    </section>
  );
}

/**
 * The ticker's room, held while the purchases are on their way: they usually arrive after the
 * catalogue, and a ticker appearing then would push the filter row and the grid down under the
 * reader's eyes. Text lines and bars are both 1.25rem high, so the ticker takes over exactly
 * this space.
 */
export function RecentOrdersPlaceholder() {
  return (
    <div aria-hidden aria-busy="true" data-ticker-placeholder="" className={FRAME_CLASS}>
      <div className={HEADER_CLASS}>
        <span className={`${BAR_CLASS} w-32`} />
      </div>
      <div className={`${ROW_CLASS} px-4`}>
        <div className={`${BAR_CLASS} w-2/3`} />
      </div>
    </div>
  );
}
